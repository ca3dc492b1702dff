#pragma once
// Forwards every operation to an underlying stream that it does not own; the
// underlying stream must outlive the filter.

#include "io/InputStream.h"

namespace io {

class FilterInputStream : public InputStream {
public:
    explicit FilterInputStream(InputStream* in) : m_in(in) {}
    ~FilterInputStream() override;

    int read(void* buffer, int n) override { return m_in->read(buffer, n); }
    int skip(int n) override { return m_in->skip(n); }
    bool seek(int offset, int origin) override { return m_in->seek(offset, origin); }
    int available() override { return m_in->available(); }
    lang::String toString() override { return m_in->toString(); }

protected:
    InputStream* m_in;
};

} // namespace io
