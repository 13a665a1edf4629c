-- The scene of bench/sprite_throughput.cpp drawn by LOVE, to hold our figure against:
-- N sprites of the one atlas, each turning and tinted, in a 720x1280 window.
--   love bench/love [--frames N] [--frame NAME] [--assets DIR] [COUNT...]
-- Prints the mean frame time over N frames (default 300) after 30 warm-up frames.

local kWarmUpFrames = 30
-- The same icon frames, in the same order, as the C++ program.
local kIconFrames = {"coin.png", "crown.png", "dot.png", "clock.png", "hash.png",
                     "infinity.png", "grenade.png", "magic_stick.png"}
-- Design width 800 units over 720 pixels, atlas pixels at 2 a unit: on screen a texel is 0.45 px.
local kPixelsPerUnit = 720 / 800
local kSpriteScale = kPixelsPerUnit / 2
local kFrameH = 1280

local function readFile(path)
    local f, err = io.open(path, "rb")
    if not f then return nil, err end
    local data = f:read("*a")
    f:close()
    return data
end

-- The atlas frames as pixel rectangles, read from the plist by hand: {{x,y},{w,h}} after "frame".
local function readFrames(plist)
    local frames = {}
    for name, x, y, w, h in plist:gmatch(
        "<key>([^<]+)</key>%s*<dict>%s*<key>frame</key>%s*<string>{{(%d+),(%d+)},{(%d+),(%d+)}}</string>") do
        frames[name] = {tonumber(x), tonumber(y), tonumber(w), tonumber(h)}
    end
    return frames
end

local function parseArgs(args)
    local opts = {counts = {}, frameCount = 300, frames = kIconFrames, assets = nil}
    local i = 1
    while i <= #args do
        local a = args[i]
        if a == "--frames" and args[i + 1] then
            opts.frameCount = tonumber(args[i + 1]) or 0; i = i + 1
        elseif a == "--frame" and args[i + 1] then
            opts.frames = {args[i + 1]}; i = i + 1
        elseif a == "--assets" and args[i + 1] then
            opts.assets = args[i + 1]; i = i + 1
        elseif tonumber(a) and tonumber(a) > 0 then
            opts.counts[#opts.counts + 1] = math.floor(tonumber(a))
        else
            return nil
        end
        i = i + 1
    end
    if #opts.counts == 0 then opts.counts = {2000, 200} end
    if opts.frameCount <= 0 then return nil end
    opts.assets = opts.assets or (love.filesystem.getSource() .. "/../../assets")
    return opts
end

local function buildScene(count, quads, names, rng)
    local visibleW, visibleH = 800, kFrameH / kPixelsPerUnit
    local sprites = {}
    for i = 0, count - 1 do
        local q = quads[names[(i % #names) + 1]]
        local speed = rng:random() * 270 + 90
        if i % 2 == 0 then speed = -speed end
        sprites[i + 1] = {
            quad = q.quad, ox = q.w / 2, oy = q.h / 2,
            x = rng:random() * visibleW * kPixelsPerUnit,
            y = kFrameH - rng:random() * visibleH * kPixelsPerUnit,
            r = rng:random(64, 255) / 255, g = rng:random(64, 255) / 255, b = rng:random(64, 255) / 255,
            angle = 0, speed = math.rad(speed),
        }
    end
    return sprites
end

-- CPU-seconds the process has used, every thread, from /proc as the C++ program reads it.
local function processCpuSeconds()
    local f = io.open("/proc/self/stat", "r")
    if not f then return 0 end
    local text = f:read("*a")
    f:close()
    local rest = text:match("%)%s(.*)")
    local fields = {}
    for field in rest:gmatch("%S+") do fields[#fields + 1] = field end
    -- utime and stime are the 14th and 15th fields, the 12th and 13th after the command.
    return (tonumber(fields[12]) + tonumber(fields[13])) / 100
end

local function frame(image, sprites, dt)
    love.event.pump()
    for name in love.event.poll() do
        if name == "quit" then return false end
    end
    for _, s in ipairs(sprites) do s.angle = s.angle + s.speed * dt end
    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    for _, s in ipairs(sprites) do
        love.graphics.setColor(s.r, s.g, s.b, 1)
        love.graphics.draw(image, s.quad, s.x, s.y, s.angle, kSpriteScale, kSpriteScale, s.ox, s.oy)
    end
    local calls = love.graphics.getStats().drawcalls
    love.graphics.present()
    return true, calls
end

local function run(args)
    local opts = parseArgs(args)
    if not opts then
        io.stderr:write("usage: love bench/love [--frames N] [--frame NAME] [--assets DIR] [COUNT...]\n")
        return 2
    end
    local plist = readFile(opts.assets .. "/pListFiles/game-assets-1.plist")
    local png = readFile(opts.assets .. "/pListFiles/game-assets-1.png")
    if not plist or not png then
        io.stderr:write("cannot load the atlas from " .. opts.assets .. "\n")
        return 2
    end
    local image = love.graphics.newImage(love.image.newImageData(love.filesystem.newFileData(png, "atlas.png")))
    image:setFilter("linear", "linear")
    local rects = readFrames(plist)
    local quads = {}
    for _, name in ipairs(opts.frames) do
        local r = rects[name]
        if not r then
            io.stderr:write("a frame of the atlas is missing: " .. name .. "\n")
            return 2
        end
        quads[name] = {quad = love.graphics.newQuad(r[1], r[2], r[3], r[4], image:getDimensions()), w = r[3], h = r[4]}
    end

    local rng = love.math.newRandomGenerator(7)
    local dt = 1 / 60
    for _, count in ipairs(opts.counts) do
        local sprites = buildScene(count, quads, opts.frames, rng)
        for _ = 1, kWarmUpFrames do
            if not frame(image, sprites, dt) then return 0 end
        end
        local cpuStart = processCpuSeconds()
        local start = love.timer.getTime()
        local running, drawCalls = true, 0
        for _ = 1, opts.frameCount do
            running, drawCalls = frame(image, sprites, dt)
            if not running then return 0 end
        end
        local ms = (love.timer.getTime() - start) * 1000 / opts.frameCount
        local cpuMs = (processCpuSeconds() - cpuStart) * 1000 / opts.frameCount
        io.write(string.format("%d sprites: %.3f ms a frame (mean of %d), %d draw calls, %.2f CPU-ms a frame\n",
                               count, ms, opts.frameCount, drawCalls, cpuMs))
        io.flush()
    end
    return 0
end

-- Our own loop: frames back to back, timed, then quit with the result.
function love.run()
    local code = run(love.arg.parseGameArguments(arg))
    return function() return code end
end
