/*
 * Turns an anchor name into its value by a linear search of a fixed table whose entries also say
 * which of the two components the name sets.
 */
#include "game/Anchor.h"

#include "lang/Throwable.h"

#include <cstring>

namespace game {

namespace {

struct AnchorName {
    const char* name;
    bool vertical;
    int value;
};

const AnchorName NAMES[] = {
    {"TOP", true, TOP},           {"VCENTER", true, VCENTER}, {"BOTTOM", true, BOTTOM},
    {"BASELINE", true, BASELINE}, {"VPIVOT", true, VPIVOT},   {"LEFT", false, LEFT},
    {"HCENTER", false, HCENTER},  {"RIGHT", false, RIGHT},    {"HPIVOT", false, HPIVOT},
};

} // namespace

void parseAnchor(const char* name, int* vertical, int* horizontal) {
    if (!name || !*name)
        return;
    for (const AnchorName& a : NAMES) {
        // strcmp makes the match exact and case-sensitive, so "top" throws; the first match is
        // written and nothing else changes.
        if (std::strcmp(a.name, name) == 0) {
            *(a.vertical ? vertical : horizontal) = a.value;
            return;
        }
    }
    throw lang::Exception(lang::Format("Invalid anchor: {0}", lang::String(name)));
}

} // namespace game
