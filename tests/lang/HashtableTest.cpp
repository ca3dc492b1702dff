/*
 * Checks lang::Hashtable's bucket layout, growth, chaining, removal, default values and ownership
 * of values. The tests read internal state through bucketCount, threshold, bucketOf and
 * outOfLineEntries. A key's bucket is its hash with the sign bit cleared, modulo the bucket count.
 * Iteration walks buckets in order, and each bucket has one inline entry with later entries
 * chained behind it. keysInOrder records iteration order so it can be compared with the order the
 * bucket formula predicts.
 */
#include "lang/Hashtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using lang::Hashtable;
using lang::String;

namespace {
template <class K, class V>
std::vector<K> keysInOrder(const Hashtable<K, V>& t) {
    std::vector<K> keys;
    for (auto it = t.begin(); it != t.end(); ++it)
        keys.push_back(it.key());
    return keys;
}
} // namespace

TEST(Hashtable, FirstInsertionMakes37BucketsAndIterationFollowsBuckets) {
    Hashtable<int, int> t;
    EXPECT_EQ(t.bucketCount(), 0);
    // No buckets exist before the first insertion, so the lookup must cope with a bucket count of
    // 0.
    EXPECT_FALSE(t.containsKey(5)); // empty table answers without hashing
    const int keys[] = {12, -1, 5, 0};
    for (int k : keys)
        t[k] = k * 10;
    EXPECT_EQ(t.bucketCount(), 37);
    // The threshold is three quarters of the buckets, rounded down: 37 * 0.75 = 27.75 gives 27.
    // Likewise 67 gives 50.
    EXPECT_EQ(t.threshold(), 27);

    std::vector<int> expected(std::begin(keys), std::end(keys));
    std::sort(expected.begin(), expected.end(),
              [](int a, int b) { return (a & 0x7FFFFFFF) % 37 < (b & 0x7FFFFFFF) % 37; });
    EXPECT_EQ(keysInOrder(t), expected);
    // -1 & 0x7FFFFFFF is 0x7FFFFFFF, so a negative key still gets a bucket in range.
    EXPECT_EQ(t.bucketOf(-1), 0x7FFFFFFF % 37);

    std::vector<int> seen;
    // forEach hands each value by reference, in the same bucket order as iteration.
    t.forEach([&](const int& k, int& v) {
        EXPECT_EQ(v, k * 10);
        seen.push_back(k);
    });
    EXPECT_EQ(seen, expected);
}

TEST(Hashtable, GrowsAtThresholdEvenForAPresentKey) {
    Hashtable<int, int> t;
    for (int i = 0; i < 26; ++i)
        t[i] = i;
    EXPECT_EQ(t.bucketCount(), 37);
    EXPECT_EQ(t.size(), 26);
    // 26 entries plus one reaches the threshold of 27. operator[] grows before it looks the key
    // up, so an existing key triggers growth while size stays 26.
    t[3] = 33; // present, but the table is full
    EXPECT_EQ(t.bucketCount(), 67);
    EXPECT_EQ(t.threshold(), 50);
    EXPECT_EQ(t.size(), 26);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(t.get(i), i == 3 ? 33 : i);
}

TEST(Hashtable, KeyStoredInTheTableSurvivesTheGrowthItTriggers) {
    Hashtable<String, int> t;
    for (int i = 0; i < 26; ++i)
        t[String(("a long key, kept on the heap #" + std::to_string(i)).c_str())] = i;
    ASSERT_EQ(t.bucketCount(), 37);
    const String* stored = nullptr;
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it.value() == 7)
            stored = &it.key();
    ASSERT_NE(stored, nullptr);
    // The key passed in lives inside the table being rehashed, so operator[] must finish using it
    // before the old storage goes.
    t[*stored] = 70; // the reference points into the table that now grows
    EXPECT_EQ(t.bucketCount(), 67);
    EXPECT_EQ(t.size(), 26);
    EXPECT_EQ(t.get(String("a long key, kept on the heap #7")), 70);
}

TEST(Hashtable, BucketSequenceFollowsPrimes) {
    Hashtable<int, int> t;
    std::vector<int> counts;
    for (int i = 0; i < 3000; ++i) {
        t[i] = i;
        if (counts.empty() || counts.back() != t.bucketCount())
            counts.push_back(t.bucketCount());
    }
    // Each growth picks the next count from the sequence shown. 3000 entries cross every threshold
    // up to 3075, that of 4099 buckets.
    EXPECT_EQ(counts, (std::vector<int>{37, 67, 131, 257, 521, 1031, 2053, 4099}));
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(t.get(i), i);
    EXPECT_EQ(keysInOrder(t).size(), 3000u);
}

TEST(Hashtable, ChainsSurviveRemovalOfTheInlineEntry) {
    Hashtable<int, int> t;
    t[0] = 1;
    t[37] = 2;
    // 0, 37 and 74 are all 0 modulo 37.
    t[74] = 3; // all in bucket 0; new entries link right behind the inline one
    EXPECT_EQ(t.outOfLineEntries(), 2);
    EXPECT_EQ(keysInOrder(t), (std::vector<int>{0, 74, 37}));

    // Removing the inline entry leaves that slot free instead of pulling the chain forward, so the
    // out-of-line count stays 2.
    EXPECT_TRUE(t.remove(0));
    EXPECT_FALSE(t.remove(0));
    EXPECT_EQ(t.size(), 2);
    EXPECT_FALSE(t.containsKey(0));
    EXPECT_EQ(t.get(37), 2);
    EXPECT_EQ(t.get(74), 3);
    EXPECT_EQ(t.outOfLineEntries(), 2);

    // An out-of-line removal unlinks and frees the entry.
    EXPECT_TRUE(t.remove(74));
    EXPECT_EQ(t.outOfLineEntries(), 1);
    EXPECT_EQ(t.get(37), 2);

    // The free inline entry is reused before anything new is allocated.
    t[111] = 4;
    EXPECT_EQ(t.outOfLineEntries(), 1);
    EXPECT_EQ(keysInOrder(t), (std::vector<int>{111, 37}));
}

TEST(Hashtable, ClearKeepsChainsAndDefaultsApply) {
    // The constructor argument is the default value: get returns it for a missing key, and
    // t["beta"] creates an entry holding it.
    Hashtable<String, String> t(String("none"));
    t["alpha"] = "a";
    t["beta"];
    EXPECT_STREQ(t.get("beta").c_str(), "none");
    EXPECT_STREQ(t.get("gamma").c_str(), "none");
    // find returns null for a missing key instead of the default.
    EXPECT_EQ(t.find("gamma"), nullptr);
    int buckets = t.bucketCount();
    // clear keeps the bucket array, so bucketCount is unchanged and the table is reused without
    // growing again.
    t.clear();
    EXPECT_EQ(t.size(), 0);
    EXPECT_EQ(t.bucketCount(), buckets);
    EXPECT_EQ(t.begin(), t.end());
    t["alpha"] = "again";
    EXPECT_STREQ(t.get("alpha").c_str(), "again");
}

TEST(Hashtable, StringKeysUseTheStringHashAndReleaseValues) {
    struct Res : lang::Object {
        explicit Res(int* d) : deaths(d) {}
        ~Res() override { ++*deaths; }
        int* deaths;
    };
    int deaths = 0;
    Hashtable<String, lang::Ptr<Res>> t;
    t["sprite"] = new Res(&deaths);
    t["font"] = new Res(&deaths);
    // String keys hash through String::hashCode with the same sign-clearing, modulo 37.
    EXPECT_EQ(t.bucketOf("sprite"), (String("sprite").hashCode() & 0x7FFFFFFF) % 37);
    // Removing an entry releases its Ptr, destroying the object.
    t.remove("sprite");
    EXPECT_EQ(deaths, 1);
    {
        Hashtable<String, lang::Ptr<Res>> copy(t);
        // A copy shares the same objects, so destroying it leaves deaths at 1.
        EXPECT_EQ(copy.get("font"), t.get("font"));
    }
    EXPECT_EQ(deaths, 1);
    // clear releases the remaining value.
    t.clear();
    EXPECT_EQ(deaths, 2);
}
