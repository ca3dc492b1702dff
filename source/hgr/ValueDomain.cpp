/*
 * Holds one table, indexed by the Type enum, of each domain type's name and parameter count, and
 * parses a text description into a ValueDomain. parse takes the first word as a type name and
 * looks it up with typeForName. It then reads exactly that type's count of numbers into the
 * parameters. out is written only when every step succeeded.
 */
#include "hgr/ValueDomain.h"

#include "hgr/NumberWords.h"

#include <cstring>

namespace hgr {

namespace {

struct TypeInfo {
    const char* name;
    int parameters;
};

// Indexed by Type, so the entries must stay in enum order; the largest count here, 9, equals
// MAX_PARAMETERS.
const TypeInfo TYPES[ValueDomain::TYPE_COUNT] = {
    {"NONE", 0},      {"CONSTANT", 1}, {"RANGE", 2},  {"POINT", 3},        {"SPHERE", 5},      {"LINE", 6},
    {"BOX", 6},       {"CYLINDER", 8}, {"DISK", 8},   {"RECTANGLE", 9},    {"TRIANGLE", 9},    {"POINT_2D", 2},
    {"CIRCLE_2D", 4}, {"LINE_2D", 4},  {"BOX_2D", 4}, {"RECTANGLE_2D", 6}, {"TRIANGLE_2D", 6},
};

} // namespace

int ValueDomain::parameterCount(int type) { return type >= 0 && type < TYPE_COUNT ? TYPES[type].parameters : -1; }

const char* ValueDomain::typeName(int type) { return type >= 0 && type < TYPE_COUNT ? TYPES[type].name : nullptr; }

int ValueDomain::typeForName(const lang::String& name) {
    for (int t = 0; t < TYPE_COUNT; ++t) {
        if (name == TYPES[t].name)
            return t;
    }
    return -1;
}

ValueDomain::ParseResult ValueDomain::parse(const lang::String& text, ValueDomain* out) {
    const char* cursor = text.c_str();
    const char* begin;
    const char* end;
    if (!nextWord(cursor, &begin, &end))
        return NO_TYPE;
    int type = typeForName(lang::String(begin, static_cast<int>(end - begin)));
    if (type < 0)
        return UNKNOWN_TYPE;
    ValueDomain domain;
    domain.type = type;
    // The count comes from the table, e.g. "SPHERE 0 0 0 1" has four numbers where SPHERE takes
    // five, so it fails here.
    if (!readNumbers(cursor, domain.parameters, TYPES[type].parameters))
        return BAD_NUMBER;
    *out = domain;
    return PARSED;
}

} // namespace hgr
