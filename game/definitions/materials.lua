-- Materials of the demo game: what each kind of object is made of. The game
-- rules read density, friction and restitution when they build an object.
wood = { density = 1.0, friction = 0.7, restitution = 0.1, sound = "wood" }
stone = { density = 3.0, friction = 0.9, restitution = 0.05, sound = "rock" }
glass = { density = 1.5, friction = 0.3, restitution = 0.2, sound = "light" }
pig = { density = 1.2, friction = 0.8, restitution = 0.3 }
bird = { density = 4.0, friction = 0.6, restitution = 0.35 }
immovable = { density = 0, friction = 0.9, restitution = 0 }
