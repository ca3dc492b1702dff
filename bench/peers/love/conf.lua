-- One configuration for every LOVE scene: the window size comes from the
-- driver, vsync is off so that frames are not paced by the display.
function love.conf(t)
    t.identity = "tarvenholt-peers"
    t.window.title = "peers"
    t.window.width = tonumber(os.getenv("PEER_WIDTH") or "1280")
    t.window.height = tonumber(os.getenv("PEER_HEIGHT") or "720")
    t.window.vsync = 0
    t.window.resizable = false
end
