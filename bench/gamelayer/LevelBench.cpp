// Level loading as the game does it: loadLevel with all seventeen definition
// files and a level of 300 objects and 20 joints, then the script building
// every object and joint with the create calls. Goal: under 20 ms of CPU.
#include "BenchGame.h"

#include "gamelayer/data/LevelLoader.h"
#include "gamelayer/physics/WorldObjects.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using benchgame::writeEncrypted;

// Builds what loadedObjects describes, the way a game script does.
const char* const GAMELOGIC = R"(
local pairs = _G.pairs
function updateValues() end
function createStartUpAssets() end
function update() end
function draw() end
function gameResumed() end
function gamePaused() end
function removeBlocks() end
function buildLevel()
    objects.world = {}
    objects.joints = {}
    for _, e in pairs(loadedObjects.world) do
        local d = blockTable.blocks[e.definition]
        local m = blockTable.materials[d.material]
        if d.type == "circle" then
            createCircle(e.name, e.definition, e.x, e.y, d.radius, m.density, m.friction, 0, true, false, 1)
        else
            createBox(e.name, e.definition, e.x, e.y, d.width, d.height, m.density, m.friction, 0, true, false, 1)
        end
        setMaterial(e.name, d.material)
        local t = objects.world[e.name]
        t.definition = e.definition
        t.material = d.material
        t.strength = d.strength
        t.damageFactors = d.damageFactors
    end
    createJoints(loadedObjects.joints)
end
)";

// Each block file holds 10 definitions of its own.
std::string blockFile(const std::string& group) {
    std::string text = group + " = {\n";
    for (int i = 0; i < 10; ++i) {
        const char* material = i % 3 == 0 ? "wood" : i % 3 == 1 ? "stone" : "glass";
        text += "  { definition = \"" + group + std::to_string(i) + "\", type = \"" + (i % 4 == 3 ? "circle" : "box") +
                "\", width = 1, height = 0.5, radius = 0.5, material = \"" + material +
                "\", strength = " + std::to_string(5 + i) + ", damageFactors = \"block\" },\n";
    }
    return text + "}\n";
}

std::string levelFile() {
    std::string text = "filename = \"bench.lua\"\ntheme = \"meadow\"\nworld = {\n";
    const char* groups[] = {"pigs", "wood", "stone", "glass", "misc"};
    for (int i = 0; i < 300; ++i) {
        std::string name = "o" + std::to_string(i);
        text += "  " + name + " = { name = \"" + name + "\", definition = \"" + groups[i % 5] + std::to_string(i % 10) +
                "\", x = " + std::to_string((i % 30) * 2) + ", y = " + std::to_string((i / 30) * 2) +
                ", angle = 0 },\n";
    }
    text += "}\njoints = {\n";
    for (int i = 0; i < 20; ++i) {
        std::string name = "j" + std::to_string(i);
        text += "  " + name + " = { type = " + std::to_string(1 + i % 3) + ", name = \"" + name + "\", end1 = \"o" +
                std::to_string(2 * i) + "\", end2 = \"o" + std::to_string(2 * i + 1) + "\" },\n";
    }
    return text + "}\n";
}

// The game with all seventeen definition files and the level bench.lua.
struct Game : benchgame::Game {
    Game() : benchgame::Game(GAMELOGIC) {
        for (const LevelLoader::DefinitionFile& file : LevelLoader::DEFINITION_FILES) {
            std::string name = file.file + 1;
            std::string text;
            if (name == "materials.lua")
                text = "wood = { density = 1, friction = 0.7 } stone = { density = 3, friction = 0.9 } "
                       "glass = { density = 1.5, friction = 0.3 }";
            else if (name == "damagefactors.lua")
                text = "block = { damageMultiplier = { wood = 1, stone = 0.6, glass = 1.4 } }";
            else if (name == "themes.lua")
                text = "meadow = { sky = { 120, 190, 235 } }";
            else if (name == "groups.lua")
                text = "tower = { 'wood0', 'wood1' }";
            else if (name == "particles.lua")
                text = "dust = { count = 3 }";
            else
                text = blockFile(name.substr(0, name.find('.')) == "pigs" ? "pigs"
                                 : name.rfind("blocks_", 0) == 0          ? name.substr(7, name.find('.') - 7)
                                                                          : name.substr(0, name.find('.')));
            writeEncrypted(scripts + name, text);
        }
        writeEncrypted(folder + "/bench.lua", levelFile());
        start();
    }
};

// From loadLevel to the last joint made. The previous iteration's level is
// removed inside loadLevel, as between two levels of the game.
void bench_gamelayer_level_load(benchmark::State& state) {
    Game game;
    std::string load = "objects.world = {} objects.joints = {} loadLevel('" + game.folder + "/bench') buildLevel()";
    game.run(load);
    if (game.app->gameLua()->worldObjects().objectCount() != 300) {
        state.SkipWithError("the level did not build 300 objects");
        return;
    }
    for (auto _ : state)
        game.run(load);
    state.counters["objects"] = game.app->gameLua()->worldObjects().objectCount();
}
BENCHMARK(bench_gamelayer_level_load)->Unit(benchmark::kMillisecond);

// loadLevel alone (definitions, clearing, the level file), without building.
void bench_gamelayer_level_files(benchmark::State& state) {
    Game game;
    std::string load = "loadLevel('" + game.folder + "/bench')";
    for (auto _ : state)
        game.run(load);
}
BENCHMARK(bench_gamelayer_level_files)->Unit(benchmark::kMillisecond);

} // namespace
