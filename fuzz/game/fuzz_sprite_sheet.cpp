// Sprite sheet files in either form; every sprite found is then drawn.
#include "FuzzContext.h"

#include "game/Anchor.h"
#include "game/ResourceFile.h"
#include "game/SpriteSheet.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs over 65536 bytes (1 << 16) are skipped, so the size also fits the int the resource
    // file takes.
    if (size > 1 << 16)
        return 0;
    try {
        game::ResourceFile file("fuzz.dat", data, static_cast<int>(size));
        lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(game_fuzz::context(), file);
        sheet->sprites().forEach([](const lang::String&, lang::Ptr<game::Sprite>& s) {
            // Each parsed sprite is drawn at the origin, centred both ways; a Throwable from
            // parsing or drawing ends the run.
            s->draw(game_fuzz::context(), 0, 0, game::VCENTER, game::HCENTER);
        });
    } catch (const lang::Throwable&) {
    }
    return 0;
}
