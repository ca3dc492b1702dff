#pragma once
// Packed data files described by a text index (bundleIndex.idx). Once a loaded
// bundle is installed, every FileInputStream whose name matches an entry reads
// that entry's bytes from its data file instead of a loose file.
//
// The index is tokenised at commas and line ends (empty tokens vanish) into
// groups of four: data file, file name, offset, size.

#include "io/FileDescriptor.h"
#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace io {

class FileBundle : public lang::Object {
public:
    FileBundle();
    // Uninstalls itself when it is the installed bundle, so the process-wide
    // pointer never dangles.
    ~FileBundle() override;

    // Fills the table from the index at indexPath; paths in it are relative to
    // baseDirectory. Throws DataCorruptedException "FileBundle corrupted" for an
    // empty index or a group cut short, and the IOExceptions of FileInputStream
    // and PathName.
    void load(const lang::String& baseDirectory, const lang::String& indexPath);
    // Parses index text already in memory (the same rules as load).
    void loadFromText(const lang::String& baseDirectory, const char* text, int length);

    // Exact, case-sensitive match against the normalised names.
    bool contains(const lang::String& name) const;
    // One table probe; null when the name is not bundled.
    const FileDescriptor* find(const lang::String& name) const;
    // Throw Exception "File not found in bundle" for an unknown name.
    lang::String getDataFile(const lang::String& name) const;
    int getOffset(const lang::String& name) const;
    int getSize(const lang::String& name) const;

    int size() const { return m_files.size(); }

    // The process-wide bundle that FileInputStream consults (non-owning; null
    // means loose files). Install only after a complete load; the table is
    // read-only from then on, so lookups need no lock.
    static void install(FileBundle* bundle);
    static FileBundle* installed();

private:
    lang::Hashtable<lang::String, FileDescriptor> m_files;

    const FileDescriptor& entry(const lang::String& name) const;
};

} // namespace io
