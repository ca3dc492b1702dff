#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

#include <gtest/gtest.h>

using lang::Array;
using lang::Ptr;
using lang::String;

TEST(Array, GrowsByDoublingAndKeepsItsElements) {
    // One element at a time: the elements move only about log2(n) times, so
    // adding stays cheap however long the array gets.
    Array<int> a;
    int moves = 0;
    const int* where = nullptr;
    for (int i = 0; i < 100000; ++i) {
        a.add(i);
        if (a.data() != where) {
            ++moves;
            where = a.data();
        }
    }
    EXPECT_LE(moves, 20);
    for (int i = 0; i < 100000; ++i)
        ASSERT_EQ(a[i], i);

    // Room reserved beforehand is used without moving anything.
    Array<String> s;
    s.reserve(50);
    const String* before = s.data();
    for (int i = 0; i < 50; ++i)
        s.add("x");
    EXPECT_EQ(before, s.data());

    Array<char> c;
    c.resize(100);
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
