-- Ends the run after the frame count the driver asks for.
local framesWanted = tonumber(os.getenv("PEER_FRAMES") or "300")
local framesRun = 0

function countFrame()
    framesRun = framesRun + 1
    if framesRun == framesWanted then
        love.event.quit()
    end
    return framesRun
end
