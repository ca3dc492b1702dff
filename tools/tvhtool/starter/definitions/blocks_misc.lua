-- Block definitions: groups of definition tables, found afterwards in
-- blockTable.blocks by their definition name.
misc = {
    { definition = "box", type = "box", width = 1.5, height = 1.5, material = "wood", sprite = "box" },
    { definition = "floor", type = "box", width = 30, height = 1, material = "ground" },
}
