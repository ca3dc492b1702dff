/*
 * Reads a named theme from blockTable.themes and draws it. A theme has sky and ground colours and
 * two lists of tiled layers, background and foreground. Each layer gets its sprite looked up once,
 * with that sprite's size and pivot cached. Decoration sprites live inside the layers and are
 * addressed by a single index that runs through the background layers first, then the foreground
 * ones. Every pass writes the context's 2D state (scale, translation, pivot, rotation) layer by
 * layer and then decoration by decoration. Sprites are looked up when a theme is applied or a
 * decoration is made, so a registry set later does not reach layers that already exist.
 */
#include "gamelayer/drawing/Themes.h"

#include "game/Anchor.h"
#include "game/Resources.h"
#include "gamelayer/drawing/DirectDrawing.h"
#include "gamelayer/drawing/GameView.h"
#include "gamelayer/physics/WorldObjects.h"
#include "gr/Context.h"
#include "lang/Throwable.h"

#include <cmath>

namespace {

// Channels read as every script number does: a missing one is 0, a numeric
// text counts as its number.
void readColour(const lua::LuaTable& theme, const char* key, const lang::String& name, float out[3]) {
    // A missing key and a non-table value both give an invalid table, and both throw.
    lua::LuaTable colour = theme.findTable(key);
    if (!colour.isValid())
        throw lang::Exception(lang::Format("setTheme: theme {0} has no {1} table", name, key));
    static const char* const CHANNELS[3] = {"r", "g", "b"};
    for (int i = 0; i < 3; ++i)
        out[i] = colour.getNumber(CHANNELS[i]);
}

// Entries 1 to 5 of each list entry: name, sprite, parallax, layer scale,
// scroll speed. A missing name reads as "" (and a sprite of no name draws
// nothing); only what cannot be read at all, a list or an entry that is not
// a table, is refused.
void readLayers(const lua::LuaTable& theme, const char* key, const lang::String& name,
                lang::Array<ThemeLayerDef>& out) {
    // A missing list simply means no layers. A list that is present but is not a table throws
    // below.
    if (theme.isNil(key))
        return;
    lua::LuaTable list = theme.findTable(key);
    if (!list.isValid())
        throw lang::Exception(lang::Format("setTheme: {1} of theme {0} is not a table", name, key));
    // Reading stops at the first nil entry, so {a, nil, c} yields only a.
    for (int i = 1; !list.isNil(i); ++i) {
        lua::LuaTable entry = list.findTable(i);
        if (!entry.isValid())
            throw lang::Exception(lang::Format("setTheme: {1}[{2}] of theme {0} is not a table", name, key, i));
        ThemeLayerDef def;
        def.name = entry.getString(1);
        def.spriteName = entry.getString(2);
        // When absent, parallax and layer scale default to 1 and scroll speed to 0.
        def.parallax = entry.getNumber(3, 1.0f);
        def.layerScale = entry.getNumber(4, 1.0f);
        def.scrollSpeed = entry.getNumber(5, 0.0f);
        out.add(def);
    }
}

// Rounds toward zero: -3.7 gives -3.
float truncated(float value) { return std::trunc(value); }

} // namespace

ThemeDef readTheme(const lua::LuaTable& game, const lang::String& name) {
    // A missing blockTable or themes table fails with the same message as a missing theme name.
    lua::LuaTable themes = game.findTable("blockTable");
    if (themes.isValid())
        themes = themes.findTable("themes");
    lua::LuaTable theme = themes.isValid() ? themes.findTable(name) : lua::LuaTable();
    if (!theme.isValid())
        throw lang::Exception(lang::Format("setTheme: blockTable.themes has no theme {0}", name));
    // The theme is read completely before anything changes, so a throw anywhere in it leaves the
    // current theme in place.
    ThemeDef def;
    readColour(theme, "skyColor", name, def.sky);
    readColour(theme, "groundColor", name, def.ground);
    readLayers(theme, "bgLayers", name, def.background);
    readLayers(theme, "fgLayers", name, def.foreground);
    return def;
}

Themes::Themes(gr::Context* context, const GameView& view, DirectDrawing& drawing, const lua::LuaTable& game,
               SkyColourSink skyColour)
    : m_context(context), m_view(view), m_drawing(drawing), m_game(game), m_skyColour(std::move(skyColour)) {}

game::Sprite* Themes::findSprite(const lang::String& name) const {
    return m_resources ? m_resources->getSprite(name) : nullptr;
}

void Themes::setTheme(lang::String name) { applyTheme(readTheme(m_game, name)); }

ThemeLayer Themes::makeLayer(const ThemeLayerDef& def) const {
    ThemeLayer layer;
    layer.name = def.name;
    layer.spriteName = def.spriteName;
    // Size and pivot are copied only when the sprite is found. A layer with no sprite draws no
    // tiles, because drawTiles checks the sprite.
    layer.sprite = findSprite(def.spriteName);
    if (layer.sprite) {
        layer.height = static_cast<int16_t>(layer.sprite->height());
        layer.width = static_cast<int16_t>(layer.sprite->width());
        layer.pivotX = static_cast<int16_t>(layer.sprite->pivotX());
        layer.pivotY = static_cast<int16_t>(layer.sprite->pivotY());
    }
    layer.parallax = def.parallax;
    layer.layerScale = def.layerScale;
    layer.scrollSpeed = def.scrollSpeed;
    return layer;
}

void Themes::applyTheme(const ThemeDef& theme) {
    for (int i = 0; i < 3; ++i) {
        m_sky[i] = theme.sky[i];
        m_ground[i] = theme.ground[i];
    }
    // Clearing also drops every decoration sprite, since they are held inside the layers.
    m_background.clear();
    m_foreground.clear();
    for (const ThemeLayerDef& def : theme.background)
        m_background.add(makeLayer(def));
    for (const ThemeLayerDef& def : theme.foreground)
        m_foreground.add(makeLayer(def));
}

ThemeLayer& Themes::layer(const char* function, float index) {
    // The index is truncated, then counted across both lists. With 2 background and 3 foreground
    // layers, 3.9 becomes 3, which is m_foreground[1]; 5 throws, naming the calling function.
    int i = GameView::truncate(index);
    int count = m_background.size() + m_foreground.size();
    if (i < 0 || i >= count)
        throw lang::Exception(
            lang::Format("{0}: layer index {1,d} is outside the theme's {2,d} layers", function, i, count));
    return i < m_background.size() ? m_background[i] : m_foreground[i - m_background.size()];
}

// ---- decoration sprites ----

void Themes::createThemeSprite(lang::String name, lang::String spriteName, float x, float y, float scaleX, float scaleY,
                               float angle, float layerIndex, float rotationSpeed, bool mirrored) {
    // The layer is checked before anything is stored, so a bad index adds nothing. An unknown
    // sprite name is kept with a null sprite, which drawDecorations skips.
    ThemeLayer& target = layer("createThemeSprite", layerIndex);
    ThemeSprite sprite;
    sprite.sprite = findSprite(spriteName);
    sprite.x = x;
    sprite.y = y;
    sprite.scaleX = scaleX;
    sprite.scaleY = scaleY;
    sprite.angle = angle;
    sprite.rotationSpeed = rotationSpeed;
    sprite.mirrored = mirrored;
    sprite.name = std::move(name);
    sprite.spriteName = std::move(spriteName);
    target.sprites.add(std::move(sprite));
}

void Themes::removeThemeSprite(lang::String name, float layerIndex) {
    lang::Array<ThemeSprite>& sprites = layer("removeThemeSprite", layerIndex).sprites;
    // Walking backwards keeps the indices still to visit valid after a removal. Every sprite with
    // that name is removed.
    for (int i = sprites.size() - 1; i >= 0; --i)
        if (sprites[i].name == name)
            sprites.remove(i);
}

void Themes::modifyThemeSprite(lang::String name, float x, float y, float scaleX, float scaleY, float angle,
                               float layerIndex) {
    // Every sprite with that name is changed. Rotation speed and mirroring are left as they were.
    for (ThemeSprite& sprite : layer("modifyThemeSprite", layerIndex).sprites) {
        if (sprite.name != name)
            continue;
        sprite.x = x;
        sprite.y = y;
        sprite.scaleX = scaleX;
        sprite.scaleY = scaleY;
        sprite.angle = angle;
    }
}

void Themes::setThemeSprite(lang::String name, lang::String spriteName, float layerIndex) {
    lang::Array<ThemeSprite>& sprites = layer("setThemeSprite", layerIndex).sprites;
    // Looked up once for all matches. An unknown name stores null, which hides those sprites.
    game::Sprite* found = findSprite(spriteName);
    for (ThemeSprite& sprite : sprites) {
        if (sprite.name != name)
            continue;
        sprite.sprite = found;
        sprite.spriteName = spriteName;
    }
}

void Themes::rotateThemeSprites(float t) {
    for (lang::Array<ThemeLayer>* layers : {&m_background, &m_foreground})
        for (ThemeLayer& l : *layers)
            for (ThemeSprite& sprite : l.sprites)
                sprite.angle = WorldObjects::wrapAngle(sprite.angle + t * sprite.rotationSpeed);
}

// ---- passes ----

void Themes::drawBackground() {
    m_skyColour(m_sky[0], m_sky[1], m_sky[2]);
    gr::DrawState2D* state = m_context->get2DState();
    state->translation[0] = -m_view.topLeftX();
    state->translation[1] = -m_view.topLeftY();
    for (ThemeLayer& l : m_background)
        drawScrolledLayer(l);
}

void Themes::drawForeground() {
    float top;
    if (!m_foreground.empty()) {
        const ThemeLayer& first = m_foreground[0];
        // The ground rectangle starts at the bottom edge of the first foreground layer's sprite,
        // in screen pixels. With topLeftY -500, layerScale 1, height 100, pivotY 40 and worldScale
        // 0.5: -(-500 - 60) * 0.5 = 280.
        top = -(m_view.topLeftY() - first.layerScale * (first.height - first.pivotY)) * m_view.worldScale();
    } else {
        top = -m_view.topLeftY() * m_view.worldScale();
    }
    float y = static_cast<float>(GameView::truncate(top));
    // Ground channels are divided by 255. The rectangle reaches one pixel past the screen height.
    m_drawing.drawRect(m_ground[0] / 255, m_ground[1] / 255, m_ground[2] / 255, 1, 0, y,
                       static_cast<float>(m_context->width()), static_cast<float>(m_context->height() + 1), false);
    for (ThemeLayer& l : m_foreground)
        drawScrolledLayer(l);
}

void Themes::drawLayer(float index) {
    float count = static_cast<float>(m_background.size() + m_foreground.size());
    // An index at or past the total is folded back once. With 5 layers, 7 draws layer 2, while 10
    // becomes 5 and throws in layer.
    if (GameView::truncate(index) >= count)
        index -= count;
    const ThemeLayer& l = layer("drawLayer", index);
    m_skyColour(m_sky[0], m_sky[1], m_sky[2]);
    beginLayer(l);
    float w = l.width * l.layerScale;
    float offset = l.scrollOffset;
    if (offset != 0)
        offset = std::fmod(offset, w);
    // The offset and the camera are used without parallax, and the scroll offset is not advanced.
    // Here the fractional part of x0 is dropped rather than moved into the translation.
    float x0 = -(std::fmod(offset + m_view.topLeftX(), w) + w) / l.layerScale;
    drawTiles(l, 0, truncated(x0));
    drawDecorations(l, 1.0f);
}

void Themes::drawScrolledLayer(ThemeLayer& l) {
    beginLayer(l);
    // The speed is added once per drawn pass, so it counts per pass, not per second.
    advanceScroll(l);
    float w = l.width * l.layerScale;
    float h = l.parallax * (m_view.topLeftX() + l.scrollOffset);
    // fmod keeps the sign of h, so adding w gives a value in (0, 2w) for any h. The first tile
    // therefore starts off screen to the left by up to two widths, in sprite units once divided by
    // layerScale.
    float x0 = -(std::fmod(h, w) + w) / l.layerScale;
    // The fraction goes into the translation and the whole part into the first tile's x. With
    // layerScale 1, w 256 and h 300.5, x0 is -300.5: the translation is -0.5 and the first tile
    // sits at -300.
    drawTiles(l, x0 - truncated(x0), truncated(x0));
    drawDecorations(l, l.parallax);
}

// The offset wraps after the distance that scrolls one tile past; a layer
// without parallax (or without a tile) has no such distance and stays put.
void Themes::advanceScroll(ThemeLayer& l) const {
    l.scrollOffset += l.scrollSpeed;
    if (l.scrollOffset == 0)
        return;
    // With layerScale 1, width 256 and parallax 0.5, period is 512 and an offset of 600 wraps to
    // 88. Parallax 0 makes the period infinite, and the offset resets to 0.
    float period = l.layerScale * l.width / l.parallax;
    if (std::isfinite(period) && period != 0)
        l.scrollOffset = std::fmod(l.scrollOffset, period);
    else
        l.scrollOffset = 0;
}

void Themes::beginLayer(const ThemeLayer& l) const {
    gr::DrawState2D* state = m_context->get2DState();
    state->setRotation(0);
    float scale = l.layerScale * m_view.worldScale();
    state->scale[0] = scale;
    state->scale[1] = scale;
}

void Themes::drawTiles(const ThemeLayer& l, float translationX, float firstX) const {
    gr::DrawState2D* state = m_context->get2DState();
    state->translation[0] = translationX;
    // Dividing by layerScale cancels that factor of the state's scale, leaving the camera shift
    // scaled by worldScale alone.
    state->translation[1] = -m_view.topLeftY() / l.layerScale;
    // A layer with no sprite, no width or a non-finite start draws no tiles, but its translation
    // is still set.
    if (!l.sprite || l.width <= 0 || !std::isfinite(firstX))
        return;
    // The screen width in sprite units plus the pivot, since each tile is drawn at its pivot.
    // MAX_TILES bounds the loop as well.
    float limit = m_context->width() / l.layerScale / m_view.worldScale() + l.pivotX;
    float x = firstX;
    for (int n = 0; x < limit && n < MAX_TILES; ++n, x += l.width)
        l.sprite->draw(m_context, x, 0, game::VPIVOT, game::HPIVOT);
}

void Themes::drawDecorations(const ThemeLayer& l, float parallax) const {
    gr::DrawState2D* state = m_context->get2DState();
    const float scale = m_view.worldScale();
    const float pixels = m_view.physicsDrawScale();
    for (const ThemeSprite& d : l.sprites) {
        // A zero scale would divide by zero below and shows nothing anyway.
        if (!d.sprite || d.scaleX == 0 || d.scaleY == 0)
            continue;
        // Mirroring negates the horizontal scale and also the horizontal translation, x and angle.
        // The two signs cancel in the position, so only the image flips.
        float sign = d.mirrored ? -1.0f : 1.0f;
        state->scale[0] = scale * sign * d.scaleX;
        state->scale[1] = scale * d.scaleY;
        // Dividing by scaleX cancels that factor of the state's scale. The camera shift then comes
        // out as worldScale times parallax times topLeftX.
        state->translation[0] = sign * -m_view.topLeftX() * parallax / d.scaleX;
        state->translation[1] = -m_view.topLeftY() / d.scaleY;
        state->pivot[0] = static_cast<float>(d.sprite->pivotX());
        state->pivot[1] = static_cast<float>(d.sprite->pivotY());
        state->setRotation(sign * d.angle);
        // The sprite's coordinates are multiplied by the view's physics draw scale, then divided
        // by its own scale for the same cancellation.
        d.sprite->draw(m_context, pixels * sign * d.x / d.scaleX, pixels * d.y / d.scaleY, game::VPIVOT, game::HPIVOT);
    }
}
