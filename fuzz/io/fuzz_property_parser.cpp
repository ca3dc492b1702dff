// Property set text: parse, then query every key with every typed getter.

#include "io/PropertyParser.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    try {
        // A parse failure throws before any key is visited and is swallowed by the outer catch.
        io::PropertyParser parser(lang::String(reinterpret_cast<const char*>(data), static_cast<int>(size)), "fuzz");
        // Keys are walked by index, 0 to size() - 1, so every stored key gets checked.
        for (int i = 0; i < parser.size(); ++i) {
            const lang::String& key = parser.keyAt(i);
            lang::String value;
            if (!parser.find(key, value))
                __builtin_trap(); // every stored key must be found again
            // Each typed getter has its own try, so a value that fails as a boolean is still tried
            // as an integer and a number; a throw here is an expected outcome.
            try {
                parser.getBoolean(key);
            } catch (const lang::Throwable&) {
            }
            try {
                parser.getInteger(key);
            } catch (const lang::Throwable&) {
            }
            try {
                parser.getNumber(key);
            } catch (const lang::Throwable&) {
            }
        }
    } catch (const lang::Throwable&) {
    }
    return 0;
}
