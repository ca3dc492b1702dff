#pragma once
// A filter that decodes big-endian values and strings from any input stream.
// It never owns the underlying stream.

#include "io/DataInput.h"
#include "io/FilterInputStream.h"

#include <vector>

namespace io {

class DataInputStream : public FilterInputStream, public DataInput {
public:
    explicit DataInputStream(InputStream* in) : FilterInputStream(in) {}
    ~DataInputStream() override;

    int read(void* buffer, int n) override;
    int skip(int n) override;
    bool seek(int offset, int origin) override;

    void readFully(void* buffer, int n) override;
    bool readBoolean() override;
    int8_t readByte() override;
    char readChar() override;
    lang::String readString(int n) override;
    double readDouble() override;
    float readFloat() override;
    int32_t readInt() override;
    int16_t readShort() override;
    char* readUTF(char* buffer, int capacity) override;
    lang::String readUTF() override;

    // Bytes read and skipped through this stream (seeks adjust it).
    int bytesConsumed() const { return m_bytesConsumed; }

private:
    int m_bytesConsumed = 0;
    std::vector<uint8_t> m_scratch;
};

} // namespace io
