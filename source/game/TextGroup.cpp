/*
 * Answers text lookups from one hash table, filling each missing key with the key itself on first
 * use.
 */
#include "game/TextGroup.h"

namespace game {

const lang::String& TextGroup::get(const lang::String& key) {
    if (const lang::String* text = m_texts.find(key))
        return *text;
    lang::String& added = m_texts[key];
    added = key;
    return added;
}

} // namespace game
