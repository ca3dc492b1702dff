-- Particle effects started when objects break.
wood_splinters = { count = 8, life = 0.8, speed = 6 }
stone_dust = { count = 6, life = 1.0, speed = 3 }
glass_shards = { count = 10, life = 0.6, speed = 8 }
feathers = { count = 5, life = 1.2, speed = 2 }
