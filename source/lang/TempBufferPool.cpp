/*
 * Implements scratch buffers carved in stack order from one 16-byte-aligned block: allocate
 * appends a record at m_used and advances it, and a TempBuffer that goes away calls back through
 * the process-wide pool to mark its record free. Space comes back only when the topmost records
 * are free, so a buffer released out of order keeps its bytes until everything above it is
 * released too. A request that finds no room or no record slot gets its own aligned heap block,
 * which the buffer frees itself, marked by index -1.
 */
#include "lang/TempBufferPool.h"

#include "lang/OutOfMemory.h"

#include <cstdlib>
#include <utility>

namespace lang {

TempBuffer::TempBuffer(TempBuffer&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_index(other.m_index) {
    other.m_data = nullptr;
    other.m_size = 0;
    other.m_index = -1;
}

TempBuffer& TempBuffer::operator=(TempBuffer&& other) noexcept {
    if (this != &other) {
        // Releasing first empties this buffer, so the swaps hand that empty state to other, and
        // other has nothing left to return.
        release();
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_index, other.m_index);
    }
    return *this;
}

void TempBuffer::release() {
    if (!m_data)
        return;
    if (m_index >= 0)
        TempBufferPool::get().release(m_index);
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_index = -1;
}

TempBufferPool& TempBufferPool::get() {
    static TempBufferPool pool;
    return pool;
}

TempBufferPool::TempBufferPool() : m_block(nullptr), m_used(0), m_capacity(CAPACITY), m_record(), m_records(0) {
    m_block = static_cast<char*>(std::aligned_alloc(16, CAPACITY));
    if (!m_block)
        throwOutOfMemory();
}

TempBufferPool::~TempBufferPool() { std::free(m_block); }

TempBuffer TempBufferPool::allocate(int size) {
    // Rounding keeps every piece 16-byte aligned inside the block: 20 becomes 32, 16 stays 16, and
    // a zero or negative size takes 16.
    int rounded = size > 0 ? (size + 15) & ~15 : 16;
    if (m_records < MAX_RECORDS && rounded <= m_capacity - m_used) {
        int index = m_records++;
        m_record[index] = Record{m_block + m_used, rounded, false};
        m_used += rounded;
        return TempBuffer(m_record[index].address, rounded, index);
    }
    // Outside the pool's limits: an ordinary heap block, freed by the buffer.
    void* data = std::aligned_alloc(16, static_cast<size_t>(rounded));
    if (!data)
        throwOutOfMemory();
    return TempBuffer(data, rounded, -1);
}

void TempBufferPool::release(int index) {
    if (index < 0 || index >= m_records)
        return;
    m_record[index].free = true;
    if (index != m_records - 1)
        return;
    // Pops free records from the top. With records 0 to 2 and record 1 already free, releasing 2
    // drops m_records to 1 and returns both sizes to m_used.
    while (m_records > 0 && m_record[m_records - 1].free) {
        --m_records;
        m_used -= m_record[m_records].size;
    }
}

} // namespace lang
