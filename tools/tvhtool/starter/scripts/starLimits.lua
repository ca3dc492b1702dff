-- Runs in a table of its own, which the engine publishes as starTable: the
-- scores a level needs for one, two and three stars, by level name.
level1 = { 3, 6, 10 }
