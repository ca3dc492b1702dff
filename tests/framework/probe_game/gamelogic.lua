-- Clears to one known colour every frame so the window tests can check pixels.
function updateValues() end
function createStartUpAssets() end
function gameResumed() end
function gamePaused() end
function update(dt, dt2)
    setBGColor(0x28, 0x48, 0x70)
end
function draw() end
