// Hash functors for Hashtable keys.
#pragma once

#include "lang/String.h"

namespace lang {

// Gives each supported key type an int hash for Hashtable, which then clears the sign bit and
// takes the remainder by its bucket count.
template <class K>
struct Hash;

template <>
struct Hash<int> {
    int operator()(int key) const { return key; }
};
template <>
struct Hash<unsigned> {
    int operator()(unsigned key) const { return static_cast<int>(key); }
};
template <>
struct Hash<unsigned short> {
    int operator()(unsigned short key) const { return key; }
};
template <>
struct Hash<String> {
    int operator()(const String& key) const { return key.hashCode(); }
};

} // namespace lang
