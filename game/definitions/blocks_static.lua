-- Static blocks: the ground and ledges that never move.
static = {
    { definition = "ground_long", type = "box", width = 80, height = 2, material = "immovable", static = true },
    { definition = "ledge", type = "box", width = 6, height = 1, material = "immovable", static = true },
}
