#include "gamelayer/data/PersistentTables.h"

#include "gamelayer/data/EncryptedFile.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "io/FileOutputStream.h"
#include "lang/BlockCipher.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"

#include <cstring>
#include <exception>

namespace {

// A file that exists but does not load would be replaced by the next save
// (settings are saved at every shutdown); keeping its bytes lets a build with
// the right key, or a person, still recover it.
void keepUnreadableCopy(const lang::String& fileName, const lang::Array<uint8_t>& bytes) {
    if (bytes.empty())
        return;
    try {
        io::AppDataOutputStream out(fileName + PersistentTables::UNREADABLE_SUFFIX);
        out.write(bytes.data(), bytes.size());
        out.close();
    } catch (const lang::Throwable& e) {
        lang::debugPrint("Could not keep a copy of %s: %s\n", fileName.c_str(), e.getMessage().c_str());
    }
}

} // namespace

lua::LuaTable PersistentTables::load(lua::LuaState* state, const lang::String& fileName, const uint8_t* key) {
    lua::LuaTable table(state);
    lang::Array<uint8_t> raw;
    bool opened = false;
    lang::String cause;
    try {
        io::AppDataInputStream in(fileName);
        opened = true;
        raw = EncryptedFile::readAll(&in);
        lang::BlockCipher cipher;
        lang::Array<uint8_t> plain = cipher.decryptPadded(key, raw.data(), raw.size());
        // Decryption checks only the last pad byte, so one wrong key or damaged
        // file in sixteen still "decrypts" (a whole block of padding even reads
        // as an empty table). Saves pad with the pad count and the initial
        // vector is fixed, so encrypting the text again must give the file back.
        lang::Array<uint8_t> again = cipher.encryptPadded(key, plain.data(), plain.size());
        if (again.size() != raw.size() || std::memcmp(again.data(), raw.data(), static_cast<size_t>(raw.size())) != 0)
            throw lang::DataCorruptedException(lang::Format("{0}: wrong key or damaged file", fileName));
        io::ByteArrayInputStream text(plain.data(), plain.size());
        state->runDataChunk(&text, fileName, &table);
        return table;
    } catch (const lang::Throwable& e) {
        cause = e.getMessage();
    } catch (const std::exception& e) {
        cause = e.what();
    }
    lang::debugPrint("Persistent file loading failed.\n");
    lang::debugPrint("%s\n", cause.c_str());
    if (opened)
        keepUnreadableCopy(fileName, raw);
    return table;
}

void PersistentTables::saveEncrypted(const lua::LuaTable& table, const lang::String& fileName, const uint8_t* key) {
    // Everything that can fail on the table's side happens before the file is
    // touched, so a bad table never costs the previous save.
    io::ByteArrayOutputStream text;
    table.write(&text);
    lang::BlockCipher cipher;
    lang::Array<uint8_t> bytes = cipher.encryptPadded(key, text.data(), text.size());
    io::AppDataOutputStream out(fileName);
    out.write(bytes.data(), bytes.size());
    out.close();
}

void PersistentTables::savePlain(const lua::LuaTable& table, const lang::String& path) {
    io::ByteArrayOutputStream text;
    if (table.isValid())
        table.write(&text);
    io::FileOutputStream out(path);
    if (text.size() > 0)
        out.write(text.data(), text.size());
    out.close();
}
