// PathName from arbitrary text: the first zero byte splits directory and name;
// both constructors and parent() must parse or throw IOException.

#include "io/PathName.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void check(const io::PathName& p) {
    // Every part is a piece of the full path, which never grows by parsing.
    size_t len = std::strlen(p.path());
    if (std::strlen(p.drive()) + std::strlen(p.directory()) + std::strlen(p.baseName()) + std::strlen(p.extension()) >
        len)
        __builtin_trap();
    if (p.poolUsed() > io::PathName::POOL_SIZE)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string first = input.substr(0, input.find('\0'));
    std::string second = input.find('\0') == std::string::npos ? std::string() : input.substr(input.find('\0') + 1);
    second = second.substr(0, second.find('\0'));
    try {
        io::PathName single(first.c_str());
        check(single);
        io::PathName parent = single.parent();
        check(parent);
        io::PathName copy = single;
        if (std::strcmp(copy.path(), single.path()) != 0)
            __builtin_trap();
    } catch (const lang::Throwable&) {
    }
    try {
        io::PathName joined(first.c_str(), second.c_str());
        check(joined);
        (void)joined.fileName();
    } catch (const lang::Throwable&) {
    }
    return 0;
}
