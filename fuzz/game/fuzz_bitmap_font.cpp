// Bitmap font files in either form; the font then measures, filters and
// draws a fixed text that mixes plain, accented and surrogate characters.
#include "FuzzContext.h"

#include "game/Anchor.h"
#include "game/BitmapFont.h"
#include "game/ResourceFile.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    try {
        game::ResourceFile file("fuzz.fnt", data, static_cast<int>(size));
        lang::Ptr<game::BitmapFont> font = new game::BitmapFont(game_fuzz::context(), file);
        const lang::String text("Ab 9\xC3\xA4\xF0\x9F\x98\x80z");
        (void)font->stringWidth(text, 1, 5);
        (void)font->filterString(text);
        font->drawString(game_fuzz::context(), font->filterString(text), 3, 4, game::VCENTER, game::RIGHT);
        font->drawString(game_fuzz::context(), text, 0, 0, game::TOP, game::LEFT);
    } catch (const lang::Throwable&) {
    }
    return 0;
}
