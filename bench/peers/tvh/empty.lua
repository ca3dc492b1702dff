-- Nothing but the frame itself: clear and present.
function createStartUpAssets()
end
