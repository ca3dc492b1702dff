// A piece of scratch memory borrowed from the TempBufferPool.
#pragma once

namespace lang {

class TempBufferPool;

// Move-only; destroying it returns the memory to the pool.
class TempBuffer {
public:
    TempBuffer() : m_data(nullptr), m_size(0), m_index(-1) {}
    TempBuffer(TempBuffer&& other) noexcept;
    TempBuffer& operator=(TempBuffer&& other) noexcept;
    TempBuffer(const TempBuffer&) = delete;
    TempBuffer& operator=(const TempBuffer&) = delete;
    ~TempBuffer() { release(); }

    void* data() const { return m_data; }
    int size() const { return m_size; }
    // Record index in the pool; -1 for a heap fallback or an empty buffer.
    int index() const { return m_index; }
    // Returns the memory now.
    void release();

private:
    friend class TempBufferPool;
    TempBuffer(void* data, int size, int index) : m_data(data), m_size(size), m_index(index) {}

    void* m_data;
    int m_size;
    int m_index;
};

} // namespace lang
