// tvhtool encrypt: a file or a folder of files into the engine's encrypted form.
#include "Command.h"
#include "DataCrypt.h"

#include "lang/BlockCipher.h"

#include <cstdio>

namespace tvhtool {

int runEncrypt(int argc, char** argv) {
    DataKey key;
    std::string in, out;
    if (!parseCryptArguments(argc, argv, &key, &in, &out))
        return usageError(*findCommand("encrypt"));
    lang::BlockCipher cipher;
    transformTree(in, out, [&](const std::filesystem::path&, const std::vector<uint8_t>& plain) {
        lang::Array<uint8_t> enc = cipher.encryptPadded(key.bytes, plain.data(), static_cast<int>(plain.size()));
        return std::vector<uint8_t>(enc.data(), enc.data() + enc.size());
    });
    return 0;
}

} // namespace tvhtool
