// Composite sprite set files; part names resolve against a small fixed sheet
// (names "a" to "d"), so both the resolved and the unresolved paths run.
#include "FuzzContext.h"

#include "game/Anchor.h"
#include "game/CompoSpriteSet.h"
#include "game/ResourceFile.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "gr/Image.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>

namespace {

// Resolves part names against a single sheet laid over an image from the fuzz context.
struct Provider : game::SpriteProvider {
    lang::Ptr<game::SpriteSheet> sheet;
    Provider() {
        lang::Ptr<gr::Image> image = game_fuzz::context()->loadImage("x.png");
        sheet = new game::SpriteSheet(image.get());
        sheet->addSprite("a", 0, 0, 10, 10, 5);
        sheet->addSprite("b", 10, 0, 4, 4, 0);
        // Negative and 16-bit extreme sizes and offsets, so composites that use c or d pass
        // unusual values into drawing.
        sheet->addSprite("c", 0, 10, -3, 7, -2);
        sheet->addSprite("d", 20, 20, 32767, -32768, 32767);
    }
    game::Sprite* getSprite(const lang::String& name) override { return sheet->getSprite(name); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    // Static, so the sheet is built once and reused for every input.
    static Provider provider;
    try {
        game::ResourceFile file("fuzz.dat", data, static_cast<int>(size));
        lang::Ptr<game::CompoSpriteSet> set = new game::CompoSpriteSet(file, &provider);
        // Draws every composite parsed from the input, centred on the point (1, 2).
        set->composites().forEach([](const lang::String&, lang::Ptr<game::CompoSprite>& c) {
            c->draw(game_fuzz::context(), 1, 2, game::VCENTER, game::HCENTER);
        });
    } catch (const lang::Throwable&) {
    }
    // Returns 0 for every input, including those whose parsing throws.
    return 0;
}
