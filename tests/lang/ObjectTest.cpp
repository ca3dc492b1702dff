#include "lang/Object.h"

#include <gtest/gtest.h>

namespace {

int g_destroyed = 0;

struct Counted : lang::Object {
    ~Counted() override { ++g_destroyed; }
};

// Lua table handles declare a release() of their own; it must not stand in for
// the reference count when such an object is held through Ptr.
struct HidesRelease : Counted {
    int ownReleases = 0;
    void release() { ++ownReleases; }
};

TEST(Ptr, LastReferenceDeletesAndCopiesShareOwnership) {
    g_destroyed = 0;
    {
        lang::Ptr<Counted> a(new Counted);
        EXPECT_EQ(a->references(), 1);
        {
            lang::Ptr<Counted> b = a;
            EXPECT_EQ(a->references(), 2);
            // A pointer to the base shares the same count.
            lang::Ptr<lang::Object> base = b;
            EXPECT_EQ(a->references(), 3);
            EXPECT_TRUE(base == a);
        }
        EXPECT_EQ(g_destroyed, 0);
        a = a; // self-assignment keeps the object
        EXPECT_EQ(g_destroyed, 0);
    }
    EXPECT_EQ(g_destroyed, 1);
}

TEST(Ptr, ReleaseDeclaredByDerivedClassDoesNotHideTheCount) {
    g_destroyed = 0;
    {
        lang::Ptr<HidesRelease> p(new HidesRelease);
        lang::Ptr<HidesRelease> q;
        q = p;
        p.reset();
        EXPECT_EQ(g_destroyed, 0);
        EXPECT_EQ(q->ownReleases, 0);
    }
    EXPECT_EQ(g_destroyed, 1);
}

} // namespace
