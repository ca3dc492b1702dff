-- Nothing but the frame itself: clear and present.
function love.update(dt)
    countFrame()
end

function love.draw()
end
