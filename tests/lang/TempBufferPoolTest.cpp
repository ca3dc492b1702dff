/*
 * Exercises the process-wide temporary buffer pool. Sizes round up to multiples of 16, and pieces
 * are stacked back to back and freed only from the top. At most 32 records are tracked, and
 * anything beyond that, or too large, comes from the heap with index -1.
 */
#include "lang/TempBufferPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using lang::TempBuffer;
using lang::TempBufferPool;

TEST(TempBufferPool, LastInFirstOut) {
    TempBufferPool& pool = TempBufferPool::get();
    // The pool is shared through get(), so usage is measured against what was already taken.
    const int base = pool.bytesInUse();
    TempBuffer a = pool.allocate(10);
    TempBuffer b = pool.allocate(33);
    EXPECT_EQ(a.size(), 16);
    EXPECT_EQ(b.size(), 48);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % 16, 0u);
    EXPECT_EQ(static_cast<char*>(b.data()), static_cast<char*>(a.data()) + 16);
    EXPECT_EQ(pool.bytesInUse(), base + 64);

    // Returning the lower piece first keeps its bytes until the top goes.
    a.release();
    EXPECT_EQ(pool.bytesInUse(), base + 64);
    b.release();
    EXPECT_EQ(pool.bytesInUse(), base);
    EXPECT_EQ(pool.recordsInUse(), 0);

    TempBuffer c = pool.allocate(1);
    TempBuffer moved = std::move(c);
    // Moving hands the record over: the source is emptied and the record count stays at one.
    EXPECT_EQ(c.data(), nullptr);
    EXPECT_EQ(pool.recordsInUse(), 1);
}

TEST(TempBufferPool, FallsBackToTheHeapWhenFull) {
    TempBufferPool& pool = TempBufferPool::get();
    {
        TempBuffer big = pool.allocate(70001);
        EXPECT_EQ(big.index(), -1);
        EXPECT_EQ(big.size(), 70016);
        static_cast<char*>(big.data())[70000] = 1;
        EXPECT_EQ(pool.bytesInUse(), 0);
    }
    std::vector<TempBuffer> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(pool.allocate(16));
    EXPECT_EQ(pool.recordsInUse(), 32);
    EXPECT_EQ(many[31].index(), 31);
    EXPECT_EQ(many[32].index(), -1);
    many.clear();
    EXPECT_EQ(pool.recordsInUse(), 0);
    EXPECT_EQ(pool.bytesInUse(), 0);
}
