/*
 * Reads a 64-bit little-endian ELF program into memory and walks its section headers. The file
 * header gives the machine code and the section table. Each dynamic section points through its
 * link to a string table, and each DT_NEEDED entry is an offset into that table. ElfBytes performs
 * every bounded little-endian read and turns any out-of-range offset into the same damaged-file
 * exception.
 */
#include "ElfNeeds.h"

#include "DataCrypt.h"

#include "lang/Throwable.h"

#include <cstdint>
#include <cstring>

namespace tvhtool {

namespace {

// Offsets and codes of the 64-bit ELF layout (the System V ABI's elf.h).
constexpr size_t HEADER_SIZE = 64, SECTION_HEADER_SIZE = 64, DYNAMIC_ENTRY_SIZE = 16;
constexpr uint32_t SHT_DYNAMIC = 6;
constexpr uint64_t DT_NULL = 0, DT_NEEDED = 1;

class ElfBytes {
public:
    ElfBytes(std::vector<uint8_t> bytes, const std::filesystem::path& path) : m_bytes(std::move(bytes)), m_path(path) {}

    template <class T>
    T at(uint64_t offset) const {
        // Compares offset with the size before subtracting, so the test cannot wrap around. An
        // 8-byte read at size - 4 fails.
        if (offset > m_bytes.size() || m_bytes.size() - offset < sizeof(T))
            fail("damaged ELF file");
        T value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<T>(static_cast<T>(m_bytes[offset + i]) << (8 * i));
        return value;
    }

    // The zero-ended text at offset, which must end inside the file.
    std::string text(uint64_t offset) const {
        if (offset >= m_bytes.size())
            fail("damaged ELF file");
        const char* start = reinterpret_cast<const char*>(m_bytes.data() + offset);
        // memchr is bounded by the bytes after offset, so a string without its zero fails instead
        // of running past the buffer.
        const void* end = std::memchr(start, 0, m_bytes.size() - offset);
        if (!end)
            fail("damaged ELF file");
        return std::string(start, static_cast<const char*>(end));
    }

    size_t size() const { return m_bytes.size(); }
    const uint8_t* data() const { return m_bytes.data(); }

    [[noreturn]] void fail(const char* what) const {
        throw lang::Exception(lang::Format("{0}: {1}", m_path.string().c_str(), what));
    }

private:
    std::vector<uint8_t> m_bytes;
    std::filesystem::path m_path;
};

std::string architectureName(uint16_t machine) {
    switch (machine) {
    case 62:
        return "amd64";
    case 183:
        return "arm64";
    case 243:
        return "riscv64";
    case 21:
        return "ppc64el";
    case 22:
        return "s390x";
    default:
        return "unknown machine " + std::to_string(machine);
    }
}

// e_shoff at 0x28 and e_shentsize at 0x3A locate a header: table 0x1000, size 64 and index 3 give
// 0x10C0. An entry size below 64 would place fields past their header, so it is rejected.
uint64_t sectionHeader(const ElfBytes& elf, uint16_t index) {
    uint64_t table = elf.at<uint64_t>(0x28);
    uint16_t entrySize = elf.at<uint16_t>(0x3A);
    if (entrySize < SECTION_HEADER_SIZE)
        elf.fail("damaged ELF file");
    return table + static_cast<uint64_t>(index) * entrySize;
}

} // namespace

ElfNeeds readElfNeeds(const std::filesystem::path& program) {
    ElfBytes elf(readFileBytes(program), program);
    // The four magic bytes are followed by class 2 (64-bit) and data encoding 1 (little-endian).
    // The 64-byte minimum is the size of the fixed file header.
    const uint8_t magic[] = {0x7f, 'E', 'L', 'F', 2, 1};
    if (elf.size() < HEADER_SIZE || std::memcmp(elf.data(), magic, sizeof magic) != 0)
        elf.fail("not a 64-bit ELF program");
    ElfNeeds needs;
    needs.architecture = architectureName(elf.at<uint16_t>(0x12));
    uint16_t sections = elf.at<uint16_t>(0x3C);
    for (uint16_t i = 0; i < sections; ++i) {
        uint64_t header = sectionHeader(elf, i);
        // sh_type lies at +4. Only SHT_DYNAMIC sections are read, and each one found adds its
        // libraries.
        if (elf.at<uint32_t>(header + 4) != SHT_DYNAMIC)
            continue;
        // sh_link names the dynamic section's string table, whose sh_offset (+24) is where names
        // start. Each DT_NEEDED value (+8 in an entry) is an offset from there.
        uint32_t link = elf.at<uint32_t>(header + 40);
        if (link >= sections)
            elf.fail("damaged ELF file");
        uint64_t strings = elf.at<uint64_t>(sectionHeader(elf, static_cast<uint16_t>(link)) + 24);
        uint64_t offset = elf.at<uint64_t>(header + 24), size = elf.at<uint64_t>(header + 32);
        // Entries are 16 bytes, a tag then a value. The walk ends at DT_NULL or at the section's
        // end.
        for (uint64_t entry = offset; entry + DYNAMIC_ENTRY_SIZE <= offset + size; entry += DYNAMIC_ENTRY_SIZE) {
            uint64_t tag = elf.at<uint64_t>(entry);
            if (tag == DT_NULL)
                break;
            if (tag == DT_NEEDED)
                needs.libraries.push_back(elf.text(strings + elf.at<uint64_t>(entry + 8)));
        }
    }
    return needs;
}

} // namespace tvhtool
