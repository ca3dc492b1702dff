/*
 * Parses a property text in two passes: the constructor copies the text without its comments, then
 * parse() splits the cleaned text into key and value pairs and sorts them by key. Every query goes
 * through lookup, a binary search over that sorted vector. The typed getters turn a missing key or
 * an unreadable value into an IOException that names the set.
 */
#include "io/PropertyParser.h"

#include "io/IOException.h"
#include "io/NumberText.h"
#include "lang/Double.h"

#include <algorithm>

namespace io {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

PropertyParser::PropertyParser(const lang::String& text, const lang::String& name) : m_name(name) {
    // Drop comments. The white space after a comment's line feed is skipped as
    // well, but line feeds are kept so that messages name the right line.
    const char* src = text.c_str();
    int len = text.length();
    lang::String clean;
    for (int i = 0; i < len;) {
        // A "--" starts a comment wherever it appears, even inside a value. Example: "a=1 -- x\n
        // b=2" becomes "a=1 \nb=2".
        if (src[i] == '-' && i + 1 < len && src[i + 1] == '-') {
            while (i < len && src[i] != '\n')
                ++i;
            // A comment on the last line, with no line feed after it, just ends the text.
            if (i < len) {
                clean.append('\n');
                ++i;
                while (i < len && isSpace(src[i])) {
                    if (src[i] == '\n')
                        clean.append('\n');
                    ++i;
                }
            }
            continue;
        }
        clean.append(src[i++]);
    }
    m_text = clean;
    m_textLength = m_text.length();
    parse();
}

PropertyParser::~PropertyParser() = default;

void PropertyParser::parse() {
    const char* t = m_text.c_str();
    const int n = m_textLength;
    int pos = 0;
    int line = 1;
    auto skipSpace = [&] {
        while (pos < n && isSpace(t[pos])) {
            if (t[pos] == '\n')
                ++line;
            ++pos;
        }
    };
    for (;;) {
        skipSpace();
        if (pos >= n)
            break;
        lang::String key;
        // Keys are folded as they are read; an empty key is possible, as in "=5".
        while (pos < n && !isSpace(t[pos]) && t[pos] != '=')
            key.append(lower(t[pos++]));
        skipSpace();
        // line counts the line feeds skipped so far, which the comment pass kept.
        if (pos >= n || t[pos] != '=')
            throw IOException(lang::Format("Missing \"{0}=<value>\" on line {1} of property set \"{2}\":\n{3}", key,
                                           numberText(line), m_name, m_text));
        ++pos;
        skipSpace();
        int start = pos;
        // Example: "a=1;b=2" gives the value "1"; the ';' is left in place, so the next key read
        // is ";b".
        while (pos < n && t[pos] != '\n' && t[pos] != ';')
            ++pos;
        int end = pos;
        // Trailing white space is trimmed, and the value may end up empty.
        while (end > start && isSpace(t[end - 1]))
            --end;
        m_entries.emplace_back(key, lang::String(t + start, end - start));
    }
    // stable_sort keeps duplicate keys in text order, so lower_bound in lookup meets the first
    // one.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const auto& a, const auto& b) { return a.first.compareTo(b.first) < 0; });
}

const lang::String* PropertyParser::lookup(const lang::String& key) const {
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const auto& entry, const lang::String& k) { return entry.first.compareTo(k) < 0; });
    // lower_bound returns the first entry not below key; the equality test rejects a neighbour
    // with a different key.
    if (it == m_entries.end() || it->first != key)
        return nullptr;
    return &it->second;
}

bool PropertyParser::find(const lang::String& key, lang::String& value) const {
    const lang::String* v = lookup(key);
    if (!v)
        return false;
    value = *v;
    return true;
}

bool PropertyParser::getBoolean(const lang::String& key) const {
    const lang::String* v = lookup(key);
    if (!v)
        throw IOException(lang::Format("Failed to parse boolean, no key {0} in \"{1}\"", key, m_name));
    // Lower-casing lets "TRUE" or "Yes" match.
    lang::String value = v->toLowerCase();
    if (value == "enabled" || value == "true" || value == "1" || value == "yes")
        return true;
    if (value == "disabled" || value == "false" || value == "0" || value == "no")
        return false;
    throw IOException(lang::Format("Failed to parse boolean {0} from \"{1}\"", *v, m_name));
}

int PropertyParser::getInteger(const lang::String& key) const {
    const lang::String* v = lookup(key);
    if (!v)
        throw IOException(lang::Format("Failed to parse number, no key {0} in \"{1}\"", key, m_name));
    float number;
    // The parsed value is held as a float, so the range and whole-number checks below work on that
    // float.
    try {
        number = lang::Double::parse(*v);
    } catch (const lang::FormatException&) {
        throw IOException(lang::Format("Failed to parse integer {0} from \"{1}\"", *v, m_name));
    }
    // Out of the int range (or infinite) cannot be converted without overflow.
    if (!(number >= -2147483648.0f && number < 2147483648.0f))
        throw IOException(lang::Format("Failed to parse integer {0} from \"{1}\"", *v, m_name));
    // A NaN fails both comparisons of the range test and never reaches this line.
    int integer = static_cast<int>(number);
    // Example: "2.5" becomes 2, and 2.0 differs from 2.5, so the value is refused.
    if (static_cast<float>(integer) != number)
        throw IOException(lang::Format("Failed to parse integer {0} from \"{1}\" (number is not integer)", *v, m_name));
    return integer;
}

float PropertyParser::getNumber(const lang::String& key) const {
    const lang::String* v = lookup(key);
    if (!v)
        throw IOException(lang::Format("Failed to parse number, no key {0} in \"{1}\"", key, m_name));
    try {
        return lang::Double::parse(*v);
    } catch (const lang::FormatException&) {
        throw IOException(lang::Format("Failed to parse number {0} from \"{1}\"", *v, m_name));
    }
}

} // namespace io
