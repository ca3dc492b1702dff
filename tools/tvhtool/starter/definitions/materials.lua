-- Materials by name: the scripts read them when they create an object.
wood = { density = 1.0, friction = 0.6, restitution = 0.1 }
ground = { density = 0, friction = 0.9, restitution = 0 }
