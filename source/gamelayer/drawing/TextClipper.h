// clipText: breaks a localised text into lines that fit a pixel width in the
// current font, for the scripts to draw themselves. Lines break after line
// feeds, at spaces and zero width spaces, and after hyphens; a word wider
// than the width is cut where it stops fitting. The result goes to the game
// object's `clippedText` table. The script function is listed in
// TextClipperBinding.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"
#include "lua/LuaTable.h"

namespace game {
class IFont;
class Resources;
} // namespace game

struct ClippedText {
    lang::Array<lang::String> lines;
    // Pixels; 0 without lines.
    int widest = 0;
};

class TextClipper {
public:
    // clippedText is the game object's table of that name.
    explicit TextClipper(const lua::LuaTable& clippedText) : m_clippedText(clippedText) {}

    // Texts and the current font come from this registry.
    void setResources(game::Resources* resources) { m_resources = resources; }

    // The text of key in the set (the key itself when no set has that name),
    // clipped to width with the current font, into clippedText.lines (a new
    // table) and clippedText.widestLine. Without a current font a non-empty
    // text throws Exception "No font is set while trying to get string
    // width" and leaves clippedText as it was.
    void clipText(lang::String setName, lang::String key, float width);

    // A line fits when the font measures it strictly narrower than width.
    // Where not even one character fits, each character gets a line of its
    // own. font may be null for an empty text only.
    static ClippedText clip(game::IFont* font, const lang::String& text, float width);

private:
    lua::LuaTable m_clippedText;
    game::Resources* m_resources = nullptr;
};
