-- The window our sprite_throughput opens: 720x1280, vsync off, nothing else loaded.
function love.conf(t)
    t.identity = "tallowbrine_sprite_bench"
    t.version = "11.4"
    t.console = false
    t.window.title = "sprite throughput (LOVE)"
    t.window.width = 720
    t.window.height = 1280
    t.window.vsync = 0
    t.window.resizable = false
    t.window.highdpi = false
    t.window.msaa = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.video = false
    t.modules.touch = false
end
