// tvhtool decrypt: the engine's encrypted files back into text.
#include "Command.h"
#include "DataCrypt.h"

#include "lang/BlockCipher.h"
#include "lang/Throwable.h"

namespace tvhtool {

int runDecrypt(int argc, char** argv) {
    DataKey key;
    std::string in, out;
    if (!parseCryptArguments(argc, argv, &key, &in, &out))
        return usageError(*findCommand("decrypt"));
    lang::BlockCipher cipher;
    transformTree(in, out, [&](const std::filesystem::path& file, const std::vector<uint8_t>& enc) {
        lang::Array<uint8_t> plain;
        try {
            plain = cipher.decryptPadded(key.bytes, enc.data(), static_cast<int>(enc.size()));
        } catch (const lang::Throwable& e) {
            throw lang::Exception(
                lang::Format("{0}: wrong key or not an encrypted file ({1})", file.string().c_str(), e.getMessage()));
        }
        // One wrong key in 256 still ends in a valid-looking pad byte; the
        // text check catches those.
        if (!isPlainText(plain.data(), static_cast<size_t>(plain.size())))
            throw lang::Exception(
                lang::Format("{0}: wrong key: the plaintext is not valid text", file.string().c_str()));
        return std::vector<uint8_t>(plain.data(), plain.data() + plain.size());
    });
    return 0;
}

} // namespace tvhtool
