-- Scores a level needs for one, two and three stars, by level name. Runs in a
-- table of its own, which the engine publishes as starTable.
level1 = { 12000, 20000, 28000 }
level2 = { 14000, 24000, 34000 }
level3 = { 14000, 24000, 34000 }
level4 = { 16000, 26000, 36000 }
level5 = { 18000, 28000, 38000 }
level6 = { 20000, 32000, 44000 }
level7 = { 16000, 26000, 36000 }
level8 = { 18000, 28000, 40000 }
level9 = { 20000, 32000, 44000 }
level10 = { 22000, 34000, 46000 }
level11 = { 24000, 36000, 50000 }
level12 = { 26000, 40000, 56000 }
