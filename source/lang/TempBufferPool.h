// Process-wide scratch memory for short-lived buffers, handed out last in,
// first out from one 64 KB block. Main thread only.
#pragma once

#include "lang/TempBuffer.h"

namespace lang {

class TempBufferPool {
public:
    static constexpr int CAPACITY = 65536;
    static constexpr int MAX_RECORDS = 32;

    // The process-wide pool, created on first use.
    static TempBufferPool& get();

    // size rounded up to a multiple of 16. When the block is full or 32 pieces
    // are out, the piece comes from the heap instead.
    TempBuffer allocate(int size);

    int bytesInUse() const { return m_used; }
    int recordsInUse() const { return m_records; }

    TempBufferPool();
    ~TempBufferPool();
    TempBufferPool(const TempBufferPool&) = delete;
    TempBufferPool& operator=(const TempBufferPool&) = delete;

private:
    friend class TempBuffer;
    struct Record {
        char* address;
        int size;
        bool free;
    };

    char* m_block;
    int m_used;
    int m_capacity;
    Record m_record[MAX_RECORDS];
    int m_records;

    void release(int index);
};

} // namespace lang
