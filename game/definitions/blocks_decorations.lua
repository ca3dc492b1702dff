-- Decorations: drawn, never touched.
decorations = {
    { definition = "grass_tuft", type = "box", width = 1, height = 0.5, material = "immovable", static = true,
      collision = false },
}
