// The level's theme: sky and ground colours, the tiled parallax layers behind
// and in front of the game, and the decoration sprites the scripts put on
// those layers. The background and foreground passes draw it. The script
// functions that reach it are listed in ThemesBinding.
#pragma once

#include "game/Sprite.h"
#include "lang/Array.h"
#include "lang/String.h"
#include "lua/LuaTable.h"

#include <cstdint>
#include <functional>

namespace game {
class Resources;
}
namespace gr {
class Context;
}

class DirectDrawing;
class GameView;

// A sprite the scripts placed on a layer. Positions are theme coordinates,
// scaled by the view's physicsDrawScale when drawn; angles in radians.
struct ThemeSprite {
    lang::Ptr<game::Sprite> sprite;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float angle = 0.0f;
    // Radians per unit of the time given to rotateThemeSprites.
    float rotationSpeed = 0.0f;
    bool mirrored = false;
    lang::String name;
    lang::String spriteName;
};

// One layer of a theme: a sprite tiled across the screen.
struct ThemeLayer {
    lang::String name;
    lang::String spriteName;
    // Looked up when the theme is set; null when no sheet held the name then.
    lang::Ptr<game::Sprite> sprite;
    // Of the sprite, in pixels.
    int16_t height = 0;
    int16_t width = 0;
    int16_t pivotX = 0;
    int16_t pivotY = 0;
    // Factor on the camera's x: 1 moves with the camera, 0 stays on the screen.
    float parallax = 1.0f;
    // Added to scrollOffset at every background or foreground pass.
    float scrollSpeed = 0.0f;
    float layerScale = 1.0f;
    float scrollOffset = 0.0f;
    lang::Array<ThemeSprite> sprites;
};

// A layer as a theme definition names it.
struct ThemeLayerDef {
    lang::String name;
    lang::String spriteName;
    float parallax = 1.0f;
    float layerScale = 1.0f;
    float scrollSpeed = 0.0f;
};

// Colours are 0 to 255 per channel (red, green, blue).
struct ThemeDef {
    float sky[3] = {0, 0, 0};
    float ground[3] = {0, 0, 0};
    lang::Array<ThemeLayerDef> background;
    lang::Array<ThemeLayerDef> foreground;
};

class Themes {
public:
    // Sets the colour the next frame is cleared with (0 to 255 per channel).
    using SkyColourSink = std::function<void(float r, float g, float b)>;

    // game is the game object's table, where blockTable lives. Everything
    // given must outlive this.
    Themes(gr::Context* context, const GameView& view, DirectDrawing& drawing, const lua::LuaTable& game,
           SkyColourSink skyColour);

    // Layer sprites resolve through this registry; without one nothing is found.
    void setResources(game::Resources* resources) { m_resources = resources; }

    // Reads blockTable.themes[name]. Throws Exception naming the theme when
    // there is none, when it lacks a colour table, or when a layer list or
    // one of its entries is not a table.
    void setTheme(lang::String name);
    // Replaces both layer lists (and their decoration sprites).
    void applyTheme(const ThemeDef& theme);

    // Layer indices count the background layers first, then the foreground
    // ones; they are truncated, and one outside the layers throws Exception
    // naming the function and the index.
    void createThemeSprite(lang::String name, lang::String spriteName, float x, float y, float scaleX, float scaleY,
                           float angle, float layerIndex, float rotationSpeed, bool mirrored);
    void removeThemeSprite(lang::String name, float layerIndex);
    void modifyThemeSprite(lang::String name, float x, float y, float scaleX, float scaleY, float angle,
                           float layerIndex);
    void setThemeSprite(lang::String name, lang::String spriteName, float layerIndex);
    // Every decoration: angle += t x rotationSpeed, wrapped into [0, 2π).
    void rotateThemeSprites(float t);

    // Sky colour, then the background layers, each advanced by its scroll speed.
    void drawBackground();
    // One layer without advancing its scroll; an index at or beyond the
    // number of layers has that number taken off once.
    void drawLayer(float index);
    // The ground below the first foreground layer, then the foreground layers.
    void drawForeground();

    const lang::Array<ThemeLayer>& backgroundLayers() const { return m_background; }
    const lang::Array<ThemeLayer>& foregroundLayers() const { return m_foreground; }
    const float* skyColour() const { return m_sky; }
    const float* groundColour() const { return m_ground; }

    // Upper bound of the tiles one layer draws per pass, so that a zoom near
    // zero cannot make a pass endless.
    static constexpr int MAX_TILES = 4096;

private:
    gr::Context* m_context;
    const GameView& m_view;
    DirectDrawing& m_drawing;
    lua::LuaTable m_game;
    SkyColourSink m_skyColour;
    game::Resources* m_resources = nullptr;

    float m_sky[3] = {0, 0, 0};
    float m_ground[3] = {0, 0, 0};
    lang::Array<ThemeLayer> m_background;
    lang::Array<ThemeLayer> m_foreground;

    ThemeLayer& layer(const char* function, float index);
    ThemeLayer makeLayer(const ThemeLayerDef& def) const;
    game::Sprite* findSprite(const lang::String& name) const;
    // The steps every background and foreground layer goes through.
    void drawScrolledLayer(ThemeLayer& layer);
    void advanceScroll(ThemeLayer& layer) const;
    void beginLayer(const ThemeLayer& layer) const;
    void drawTiles(const ThemeLayer& layer, float translationX, float firstX) const;
    // parallax applies to the decorations' camera offset (1 for drawLayer).
    void drawDecorations(const ThemeLayer& layer, float parallax) const;
};

// blockTable.themes[name] of the game table, read into a definition. Throws
// Exception naming the theme for a missing theme or colour table, and for a
// layer list or entry that is not a table.
ThemeDef readTheme(const lua::LuaTable& game, const lang::String& name);
