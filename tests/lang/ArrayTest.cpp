#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

#include <gtest/gtest.h>

using lang::Array;
using lang::Ptr;
using lang::String;

TEST(Array, GrowthRule) {
    Array<int> a;
    std::vector<int> caps;
    for (int i = 0; i < 40; ++i) {
        a.add(i);
        if (caps.empty() || caps.back() != a.capacity())
            caps.push_back(a.capacity());
    }
    EXPECT_EQ(caps, (std::vector<int>{8, 16, 32, 64})); // first block: 32 bytes of ints
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(a[i], i);

    Array<String> s; // 24-byte elements: 32 / 24 = 1
    s.add("x");
    EXPECT_EQ(s.capacity(), 1);
    s.add("y");
    EXPECT_EQ(s.capacity(), 2);

    Array<char> c;
    c.resize(100); // max(2 * 0 -> 32, 100)
    EXPECT_EQ(c.capacity(), 100);
    for (char ch : c)
        ASSERT_EQ(ch, 0);
    c[50] = 'x';
    c.resize(10);
    c.resize(60);
    EXPECT_EQ(c[50], 0); // dropped slots were reset, so they come back empty
}

TEST(Array, ShrinkingResetsSlots) {
    struct Obj : lang::Object {
        explicit Obj(int* d) : deaths(d) {}
        ~Obj() override { ++*deaths; }
        int* deaths;
    };
    int deaths = 0;
    Array<Ptr<Obj>> a;
    a.add(new Obj(&deaths));
    a.add(new Obj(&deaths));
    a.resize(1);
    EXPECT_EQ(deaths, 1); // the dropped slot let go of its object
    a.resize(3);
    EXPECT_FALSE(a[2]);
    a.add(a[0]); // adding an element of itself across a reallocation
    EXPECT_EQ(a[3], a[0]);
    Array<Ptr<Obj>> copy(a);
    a.clear();
    EXPECT_EQ(deaths, 1);
    copy.clear();
    EXPECT_EQ(deaths, 2);
}

TEST(Object, PtrCountsReferences) {
    struct Obj : lang::Object {
        explicit Obj(bool* d) : dead(d) {}
        ~Obj() override { *dead = true; }
        bool* dead;
    };
    bool dead = false;
    Obj* raw = new Obj(&dead);
    EXPECT_EQ(raw->references(), 0);
    {
        Ptr<Obj> p(raw);
        Ptr<Obj> q = p;
        EXPECT_EQ(raw->references(), 2);
        q.reset();
        EXPECT_EQ(raw->references(), 1);
        Ptr<lang::Object> base = p;
        EXPECT_TRUE(base == p);
    }
    EXPECT_TRUE(dead);
}
