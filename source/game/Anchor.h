// The anchor vocabulary of every drawing call: which point of the drawn item
// the given position names, one vertical and one horizontal component.
#pragma once

#include "lang/String.h"

namespace game {

enum VerticalAnchor { TOP = 0, VCENTER = 1, BOTTOM = 2, BASELINE = 3, VPIVOT = 4 };
enum HorizontalAnchor { LEFT = 0, HCENTER = 1, RIGHT = 2, HPIVOT = 3 };

// Stores the value of one anchor name into the component it belongs to and
// leaves the other alone, so callers parse up to two names in either order
// over their own defaults. Null or empty changes nothing; any other unknown
// text throws Exception "Invalid anchor: {0}". Case-sensitive.
void parseAnchor(const char* name, int* vertical, int* horizontal);

// Integer halving that rounds toward minus infinity, so that odd and negative
// sizes shift the same way on every platform.
inline int halfFloor(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

} // namespace game
