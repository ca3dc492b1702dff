#pragma once
// A property set: lines of key = value describing one object (for example a
// particle system). Parsed once into a table sorted by key; then answers typed
// queries.
//
// Syntax: a key runs to the first white space or '=' and is folded to lower
// case; the value runs to the end of the line, a ';' or the end of the text,
// trailing white space removed. A ';' is not consumed: it starts the next key.
// "--" starts a comment that runs to the end of the line.

#include "lang/Object.h"
#include "lang/String.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace io {

class PropertyParser : public lang::Object {
public:
    // name is used only in messages. Throws IOException
    // "Missing "{0}=<value>" on line {1} of property set "{2}":\n{3}".
    PropertyParser(const lang::String& text, const lang::String& name);
    ~PropertyParser() override;

    // Exact comparison against the lower-case keys, so pass lower-case keys.
    // With duplicate keys the first one in the text wins.
    bool find(const lang::String& key, lang::String& value) const;

    // "enabled", "true", "1", "yes" / "disabled", "false", "0", "no", any case.
    bool getBoolean(const lang::String& key) const;
    int getInteger(const lang::String& key) const;
    float getNumber(const lang::String& key) const;

    // The entries in key order.
    int size() const { return static_cast<int>(m_entries.size()); }
    const lang::String& keyAt(int i) const { return m_entries[static_cast<size_t>(i)].first; }
    const lang::String& valueAt(int i) const { return m_entries[static_cast<size_t>(i)].second; }

    // The text with its comments removed.
    const lang::String& text() const { return m_text; }

private:
    lang::String m_text;
    int m_textLength = 0;
    lang::String m_name;
    std::vector<std::pair<lang::String, lang::String>> m_entries;

    void parse();
    const lang::String* lookup(const lang::String& key) const;
};

} // namespace io
