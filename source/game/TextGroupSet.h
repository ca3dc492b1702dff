// Localised texts: a list of languages and keys, and per language one text
// per key, loaded one language at a time.
//
// File (big-endian): "TUV8", a 32-bit length, then chunks. "TEXT" version 1
// holds sub-chunks running to the end of the file: "LDAT" (language count,
// names), "LIDS" (key count, keys) and one "TXGP" per language in list order
// (one text per key). The older form: one unused byte, the byte length of the
// language block, a signed byte language count and the names, the key count
// and keys, one 32-bit offset per language (from the end of that entry to the
// language's first text), then the texts.
#pragma once

#include "game/TextGroup.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"

namespace game {

class ResourceFile;

class TextGroupSet : public lang::Object {
public:
    // Reserved language name: loading it loads every language, releasing it
    // releases every loaded group.
    static constexpr const char* ALL = "ALL";

    // Stores the name; reads nothing.
    explicit TextGroupSet(const lang::String& fileName);
    ~TextGroupSet() override;

    // Reads the language list. Throws the stream's IOExceptions and
    // "Malformed TUV8 file: {0}".
    void readLanguages();
    // Loads, stores and returns the group of a language; "ALL" loads every
    // language and returns the first one's group. Null when the file has no
    // texts for the language.
    lang::Ptr<TextGroup> load(const lang::String& language);
    void release(const lang::String& language);
    // The reference-count release stays reachable beside the one above.
    using lang::Object::release;
    // The loaded group; throws when it is not loaded.
    TextGroup* get(const lang::String& language) const;

    const lang::Array<lang::String>& languages() const { return m_languages; }
    bool isLoaded(const lang::String& language) const { return m_groups.containsKey(language); }
    const lang::String& fileName() const { return m_fileName; }

    // Parsing over bytes already in memory (the fuzz targets); the file name
    // only appears in messages.
    void readLanguages(ResourceFile& file);
    lang::Ptr<TextGroup> loadIndex(ResourceFile& file, int index);

private:
    lang::Array<lang::String> m_languages;
    lang::Hashtable<lang::String, lang::Ptr<TextGroup>> m_groups;
    lang::String m_fileName;

    int indexOf(const lang::String& language) const;
    lang::Ptr<TextGroup> loadLanguage(int index);
};

} // namespace game
