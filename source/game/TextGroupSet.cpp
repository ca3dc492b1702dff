/*
 * Reads the language list and the per-language texts of a localisation file, in either the chunked
 * form or the older headerless form, and keeps the loaded groups by language name. readLanguages
 * must run first, because load, release and get each look the name up in m_languages. Each load
 * reopens the file by name and parses it from the start, so loading "ALL" reads the file once per
 * language.
 */
#include "game/TextGroupSet.h"

#include "game/ResourceFile.h"
#include "lang/Throwable.h"

namespace game {

namespace {

void readStrings(ResourceFile& file, int count, lang::Array<lang::String>* out) {
    // The output is cleared first, so a later list replaces an earlier one instead of extending
    // it.
    out->clear();
    for (int i = 0; i < count; ++i)
        out->add(file.in().readUTF());
}

// Walks the top-level chunks to the first "TEXT" of version 1 and leaves the
// stream on its first sub-chunk; false when there is none.
bool findTextChunk(ResourceFile& file) {
    io::DataInputStream& in = file.in();
    while (in.available() >= 1) {
        int32_t id, size;
        file.readChunk(&id, &size);
        if (id != ResourceFile::id("TEXT")) {
            file.skip(size);
            continue;
        }
        // A "TEXT" chunk of any other version is skipped by its size less the two version bytes
        // already read.
        if (in.readShort() == 1)
            return true;
        file.skipRest(size, 2);
    }
    return false;
}

} // namespace

TextGroupSet::TextGroupSet(const lang::String& fileName) : m_fileName(fileName) {}

TextGroupSet::~TextGroupSet() {}

void TextGroupSet::readLanguages() {
    ResourceFile file(m_fileName);
    readLanguages(file);
}

void TextGroupSet::readLanguages(ResourceFile& file) {
    io::DataInputStream& in = file.in();
    lang::Array<lang::String> languages;
    if (!file.readHeader()) {
        // The unused byte and the block length are read and discarded. The count is a signed byte,
        // so a negative value is rejected below.
        in.readByte();
        in.readInt();
        int count = in.readByte();
        if (count < 0)
            throw lang::IOException(lang::Format("Invalid count {0} in {1}", count, file.fileName()));
        readStrings(file, count, &languages);
    } else {
        // Every "TEXT" chunk of version 1 counts; a later "LDAT" replaces the list.
        while (findTextChunk(file)) {
            // Sub-chunks are read until the stream ends, matching the layout in which "TEXT"
            // sub-chunks run to the end of the file.
            while (in.available() >= 1) {
                int32_t id, size;
                file.readChunk(&id, &size);
                if (id == ResourceFile::id("LDAT"))
                    readStrings(file, file.readCount16(), &languages);
                else
                    file.skip(size);
            }
        }
    }
    // Assigned only after parsing completes, so a throw part-way leaves the previous list
    // untouched.
    m_languages = languages;
}

int TextGroupSet::indexOf(const lang::String& language) const {
    for (int i = 0; i < m_languages.size(); ++i)
        if (m_languages[i] == language)
            return i;
    return -1;
}

lang::Ptr<TextGroup> TextGroupSet::load(const lang::String& language) {
    // Each language is loaded and stored, but only the first group is returned; with an empty list
    // the result is null.
    if (language == ALL) {
        lang::Ptr<TextGroup> first;
        for (int i = 0; i < m_languages.size(); ++i) {
            lang::Ptr<TextGroup> group = loadLanguage(i);
            if (i == 0)
                first = group;
        }
        return first;
    }
    int index = indexOf(language);
    // An unknown name throws, and so does every name before readLanguages has filled the list.
    if (index < 0)
        throw lang::Exception(lang::Format(
            "Trying to load TextGroup for language not present in data file. Language: \"{0}\"", language));
    return loadLanguage(index);
}

lang::Ptr<TextGroup> TextGroupSet::loadLanguage(int index) {
    ResourceFile file(m_fileName);
    lang::Ptr<TextGroup> group = loadIndex(file, index);
    // A null group is not stored, so isLoaded stays false for a language that has no texts.
    if (group)
        m_groups[m_languages[index]] = group;
    return group;
}

lang::Ptr<TextGroup> TextGroupSet::loadIndex(ResourceFile& file, int index) {
    io::DataInputStream& in = file.in();
    lang::Array<lang::String> keys;
    if (!file.readHeader()) {
        in.readByte();
        int32_t blockLength = in.readInt();
        // In the older form the language block is skipped, the keys are read, and then index * 4
        // bytes of the offset table are passed to reach this language's entry; for example, index
        // 2 skips 8 bytes and reads the third offset. Any short skip ends at endOfFile.
        if (blockLength < 0 || in.skip(blockLength) != blockLength)
            file.endOfFile();
        readStrings(file, file.readCount16(), &keys);
        if (in.skip(index * 4) != index * 4)
            file.endOfFile();
        int32_t offset = in.readInt();
        // The offset counts from the end of the entry just read to this language's first text.
        if (offset < 0 || in.skip(offset) != offset)
            file.endOfFile();
        lang::Ptr<TextGroup> group = new TextGroup();
        for (const lang::String& key : keys)
            group->put(key, in.readUTF());
        return group;
    }
    bool haveKeys = false;
    int seen = 0;
    while (findTextChunk(file)) {
        while (in.available() >= 1) {
            int32_t id, size;
            file.readChunk(&id, &size);
            if (id == ResourceFile::id("LIDS")) {
                readStrings(file, file.readCount16(), &keys);
                haveKeys = true;
            } else if (id == ResourceFile::id("TXGP")) {
                // Texts are matched to keys by position, so a "TXGP" seen before any "LIDS" cannot
                // be read and throws.
                if (!haveKeys)
                    throw lang::IOException(
                        lang::Format("Missing LIDS chunk before TXGP chunk in file {0}", file.fileName()));
                // "TXGP" chunks are counted in file order; the index-th one is read and every
                // earlier one is skipped.
                if (seen == index) {
                    lang::Ptr<TextGroup> group = new TextGroup();
                    for (const lang::String& key : keys)
                        group->put(key, in.readUTF());
                    return group;
                }
                file.skip(size);
                ++seen;
            } else {
                file.skip(size);
            }
        }
    }
    // Reached when the file holds fewer than index + 1 "TXGP" chunks.
    return nullptr;
}

void TextGroupSet::release(const lang::String& language) {
    if (language == ALL) {
        m_groups.clear();
        return;
    }
    // A language that is known but not loaded is removed without complaint; only names missing
    // from the file throw.
    if (indexOf(language) < 0)
        throw lang::Exception(lang::Format(
            "Trying to release TextGroup for language not present in data file. Language: \"{0}\"", language));
    m_groups.remove(language);
}

TextGroup* TextGroupSet::get(const lang::String& language) const {
    if (const lang::Ptr<TextGroup>* group = m_groups.find(language))
        return group->get();
    // The two messages separate a language that is in the file but not loaded from one the file
    // does not list.
    if (indexOf(language) >= 0)
        throw lang::Exception(
            lang::Format("Trying to get TextGroup for language which is not loaded. Language: \"{0}\"", language));
    throw lang::Exception(
        lang::Format("Trying to get TextGroup for language not present in data file. Language: \"{0}\"", language));
}

} // namespace game
