-- Scores a level needs for one, two and three stars, by level name. Runs in a
-- table of its own, which the engine publishes as starTable. One star is any
-- win (every pig's score); three stars need the level won with its first
-- bird, the others left for the bonus.
level1 = { 5000, 10000, 25000 }
level2 = { 10000, 15000, 30000 }
level3 = { 10000, 15000, 30000 }
level4 = { 10000, 15000, 30000 }
level5 = { 15000, 20000, 25000 }
level6 = { 10000, 15000, 30000 }
level7 = { 10000, 15000, 30000 }
level8 = { 10000, 15000, 30000 }
level9 = { 15000, 20000, 35000 }
level10 = { 5000, 10000, 15000 }
level11 = { 15000, 20000, 35000 }
level12 = { 19000, 24000, 49000 }
