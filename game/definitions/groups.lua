-- Groups: definitions offered together in the level editor.
tower = { "wood_post", "wood_plank", "wood_square" }
fortress = { "stone_pillar", "stone_slab", "stone_block" }
greenhouse = { "glass_post", "glass_pane", "glass_square" }
