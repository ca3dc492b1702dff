-- Scores a level needs for one, two and three stars, by level name. Runs in a
-- table of its own, which the engine publishes as starTable.
demo = { 1000, 5000, 12000 }
