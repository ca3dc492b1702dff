#include "io/FileBundle.h"

#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "io/PathName.h"

#include <cstdlib>
#include <cerrno>
#include <climits>
#include <vector>

namespace io {

namespace {

FileBundle* s_installed = nullptr;

// Cuts the text in place at commas, line feeds and carriage returns; empty
// tokens vanish. Taking the carriage return as a separator keeps a blank line
// of a CRLF index from turning into a stray token that would shift every
// following group of four.
class Tokenizer {
public:
    Tokenizer(char* text, char* end) : m_pos(text), m_end(end) {}
    const char* next() {
        while (m_pos < m_end && isSeparator(*m_pos))
            ++m_pos;
        if (m_pos >= m_end)
            return nullptr;
        char* start = m_pos;
        while (m_pos < m_end && !isSeparator(*m_pos))
            ++m_pos;
        *m_pos = 0; // the text always has a byte behind its end
        if (m_pos < m_end)
            ++m_pos;
        return start;
    }

private:
    static bool isSeparator(char c) { return c == ',' || c == '\n' || c == '\r'; }

    char* m_pos;
    char* m_end;
};

// Base-10 signed integer up to the first non-digit; no number reads as 0.
// Values beyond 32 bits are clamped rather than wrapped.
int decimal(const char* token) {
    long long value = std::strtoll(token, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

[[noreturn]] void corrupted() { throw DataCorruptedException(lang::Format("FileBundle corrupted")); }

} // namespace

FileBundle::FileBundle() = default;

FileBundle::~FileBundle() {
    if (s_installed == this)
        s_installed = nullptr;
}

void FileBundle::install(FileBundle* bundle) { s_installed = bundle; }

FileBundle* FileBundle::installed() { return s_installed; }

void FileBundle::load(const lang::String& baseDirectory, const lang::String& indexPath) {
    std::vector<char> text;
    {
        FileInputStream in(indexPath);
        int size = in.available();
        text.resize(static_cast<size_t>(size) + 1);
        int got = in.read(text.data(), size);
        text.resize(static_cast<size_t>(got) + 1);
    }
    loadFromText(baseDirectory, text.data(), static_cast<int>(text.size()) - 1);
}

void FileBundle::loadFromText(const lang::String& baseDirectory, const char* source, int length) {
    if (length < 0)
        length = 0;
    std::vector<char> text(source, source + length);
    text.push_back(0);
    Tokenizer tokens(text.data(), text.data() + length);

    const char* token = tokens.next();
    if (!token)
        corrupted();
    while (token) {
        FileDescriptor fd;
        fd.dataFile = PathName(baseDirectory.c_str(), token).toString();
        if (!(token = tokens.next()))
            corrupted();
        lang::String name = PathName(baseDirectory.c_str(), token).toString();
        if (!(token = tokens.next()))
            corrupted();
        fd.offset = decimal(token);
        if (!(token = tokens.next()))
            corrupted();
        fd.size = decimal(token);
        token = tokens.next();
        m_files[name] = fd;
    }
}

bool FileBundle::contains(const lang::String& name) const { return m_files.containsKey(name); }

const FileDescriptor* FileBundle::find(const lang::String& name) const { return m_files.find(name); }

const FileDescriptor& FileBundle::entry(const lang::String& name) const {
    const FileDescriptor* fd = m_files.find(name);
    if (!fd)
        throw lang::Exception(lang::Format("File not found in bundle"));
    return *fd;
}

lang::String FileBundle::getDataFile(const lang::String& name) const { return entry(name).dataFile; }

int FileBundle::getOffset(const lang::String& name) const { return entry(name).offset; }

int FileBundle::getSize(const lang::String& name) const { return entry(name).size; }

} // namespace io
