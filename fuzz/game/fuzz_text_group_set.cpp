// Text group set files in either form: the language list, then every
// language's group and a lookup in each.
#include "game/ResourceFile.h"
#include "game/TextGroupSet.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    try {
        lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet("fuzz.dat");
        {
            game::ResourceFile file("fuzz.dat", data, static_cast<int>(size));
            set->readLanguages(file);
        }
        for (int i = 0; i < set->languages().size() && i < 8; ++i) {
            try {
                game::ResourceFile file("fuzz.dat", data, static_cast<int>(size));
                lang::Ptr<game::TextGroup> group = set->loadIndex(file, i);
                if (group)
                    (void)group->get("KEY");
            } catch (const lang::Throwable&) {
            }
        }
    } catch (const lang::Throwable&) {
    }
    return 0;
}
