-- Level goals: markers a level can place to say what must be destroyed.
goals = {
    { definition = "goal_all_pigs", type = "box", width = 0.5, height = 0.5, material = "immovable",
      collision = false },
}
