// The texts of one language, by key.
#pragma once

#include "lang/Hashtable.h"
#include "lang/String.h"

namespace game {

class TextGroup : public lang::Object {
public:
    // A key the group lacks is added with the key itself as its text, so a
    // missing translation shows its key and is looked up once.
    const lang::String& get(const lang::String& key);
    void put(const lang::String& key, const lang::String& text) { m_texts[key] = text; }
    bool contains(const lang::String& key) const { return m_texts.containsKey(key); }
    int size() const { return m_texts.size(); }

private:
    lang::Hashtable<lang::String, lang::String> m_texts;
};

} // namespace game
