// A value domain of a particle system description: a kind of range or shape
// (a constant, a range, a point, a box, a disk, ...) and its parameters, from
// which a simulation draws values.
#pragma once

#include "lang/String.h"

#include <cstdint>

namespace hgr {

struct ValueDomain {
    // The stored names are these in upper case ("POINT_2D", ...).
    enum Type {
        NONE = 0,
        CONSTANT,
        RANGE,
        POINT,
        SPHERE,
        LINE,
        BOX,
        CYLINDER,
        DISK,
        RECTANGLE,
        TRIANGLE,
        POINT_2D,
        CIRCLE_2D,
        LINE_2D,
        BOX_2D,
        RECTANGLE_2D,
        TRIANGLE_2D,
        TYPE_COUNT
    };
    static constexpr int MAX_PARAMETERS = 9;

    int32_t type = NONE;
    float parameters[MAX_PARAMETERS] = {};

    // Numbers a domain of the type takes; -1 outside the table.
    static int parameterCount(int type);
    // The stored name; null outside the table.
    static const char* typeName(int type);
    // The type of a stored name (exact, case-sensitive); -1 for any other text.
    static int typeForName(const lang::String& name);

    // Reads "<type name> <number> ..." with exactly the type's count of
    // numbers, separated by blanks (anything after them is ignored). Returns
    // 0 on success, or what was wrong: no type name, an unknown one, or a
    // number missing or malformed.
    enum ParseResult { PARSED = 0, NO_TYPE, UNKNOWN_TYPE, BAD_NUMBER };
    static ParseResult parse(const lang::String& text, ValueDomain* out);
};

} // namespace hgr
