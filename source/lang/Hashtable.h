// Hash table with one inline entry per bucket and chained overflow entries.
#pragma once

#include "lang/Hash.h"
#include "lang/Object.h"
#include "lang/OutOfMemory.h"

#include <new>
#include <utility>

namespace lang {

// Keys and values must be default-constructible and assignable; a freed entry
// has its key and value reset to their default values, so a removed Ptr value
// releases its object at once.
//
// Iteration visits buckets in index order and within a bucket the inline entry,
// then its chain, skipping free entries. Inserting with operator[] may rehash
// and so invalidates iterators; so does removing the entry an iterator is on.
template <class K, class V, class H = Hash<K>>
class Hashtable : public Object {
public:
    struct Entry {
        K key;
        V value;
        Entry* next = nullptr;
        bool used = false;
    };

    class Iterator {
    public:
        Iterator() = default;
        Entry& operator*() const { return *m_entry; }
        Entry* operator->() const { return m_entry; }
        const K& key() const { return m_entry->key; }
        V& value() const { return m_entry->value; }
        Iterator& operator++() {
            advance();
            return *this;
        }
        bool operator==(const Iterator& o) const { return m_entry == o.m_entry; }
        bool operator!=(const Iterator& o) const { return m_entry != o.m_entry; }

    private:
        friend class Hashtable;
        const Hashtable* m_table = nullptr;
        int m_bucket = 0;
        Entry* m_entry = nullptr;

        Iterator(const Hashtable* table, int bucket, Entry* entry) : m_table(table), m_bucket(bucket), m_entry(entry) {
            if (m_entry && !m_entry->used)
                advance();
        }
        void advance() {
            Entry* e = m_entry ? m_entry->next : nullptr;
            for (;;) {
                while (e && !e->used)
                    e = e->next;
                if (e) {
                    m_entry = e;
                    return;
                }
                if (++m_bucket >= m_table->m_bucketCount) {
                    m_entry = nullptr;
                    return;
                }
                e = &m_table->m_buckets[m_bucket];
            }
        }
    };

    Hashtable() : m_defaultValue() {}
    explicit Hashtable(const V& defaultValue) : m_defaultValue(defaultValue) {}
    Hashtable(const Hashtable& other) : Object(), m_defaultValue(other.m_defaultValue) { copyFrom(other); }
    Hashtable& operator=(const Hashtable& other) {
        if (this != &other) {
            destroy();
            m_defaultValue = other.m_defaultValue;
            copyFrom(other);
        }
        return *this;
    }
    ~Hashtable() override { destroy(); }

    // The entry of key, inserted with the default value when absent. Rehashes
    // first whenever the table is at its threshold, even for a present key.
    V& operator[](const K& key) {
        if (m_used + 1 >= m_threshold) {
            // The key may live in this table; rehashing frees the entry it is in.
            K copy(key);
            rehash();
            return insert(copy)->value;
        }
        return insert(key)->value;
    }

    // Null when absent.
    V* find(const K& key) {
        Entry* e = lookup(key);
        return e ? &e->value : nullptr;
    }
    const V* find(const K& key) const {
        const Entry* e = lookup(key);
        return e ? &e->value : nullptr;
    }
    // The value of key, or the table's default value when absent.
    const V& get(const K& key) const {
        const Entry* e = lookup(key);
        return e ? e->value : m_defaultValue;
    }
    bool containsKey(const K& key) const { return lookup(key) != nullptr; }

    // Returns false when the key was not there.
    bool remove(const K& key) {
        if (m_used == 0)
            return false;
        Entry* head = &m_buckets[bucketOf(key)];
        Entry* prev = nullptr;
        for (Entry* e = head; e; prev = e, e = e->next) {
            if (!e->used || !(e->key == key))
                continue;
            resetEntry(e);
            --m_used;
            if (e != head) {
                prev->next = e->next;
                delete e;
                --m_outOfLine;
            }
            return true;
        }
        return false;
    }

    // Frees every entry but keeps the chains for reuse.
    void clear() {
        for (int b = 0; b < m_bucketCount; ++b)
            for (Entry* e = &m_buckets[b]; e; e = e->next)
                if (e->used)
                    resetEntry(e);
        m_used = 0;
    }

    int size() const { return m_used; }
    bool empty() const { return m_used == 0; }
    int bucketCount() const { return m_bucketCount; }
    int threshold() const { return m_threshold; }
    float loadFactor() const { return m_loadFactor; }
    int outOfLineEntries() const { return m_outOfLine; }
    const V& defaultValue() const { return m_defaultValue; }
    void setDefaultValue(const V& value) { m_defaultValue = value; }

    // The bucket a key lives in for the current bucket count (-1 when empty).
    int bucketOf(const K& key) const {
        if (m_bucketCount == 0)
            return -1;
        return (H()(key) & 0x7FFFFFFF) % m_bucketCount;
    }

    Iterator begin() const { return m_bucketCount ? Iterator(this, 0, &m_buckets[0]) : Iterator(); }
    Iterator end() const { return Iterator(); }

    // fn(const K& key, V& value) for each used entry, in iteration order.
    template <class F>
    void forEach(F&& fn) const {
        for (int b = 0; b < m_bucketCount; ++b)
            for (Entry* e = &m_buckets[b]; e; e = e->next)
                if (e->used)
                    fn(static_cast<const K&>(e->key), e->value);
    }

private:
    int m_bucketCount = 0;
    Entry* m_buckets = nullptr;
    float m_loadFactor = 0.75f;
    int m_used = 0;
    int m_threshold = 0;
    V m_defaultValue;
    int m_outOfLine = 0;

    Entry* lookup(const K& key) const {
        if (m_used == 0)
            return nullptr;
        for (Entry* e = &m_buckets[bucketOf(key)]; e; e = e->next)
            if (e->used && e->key == key)
                return e;
        return nullptr;
    }

    // Caller guarantees at least one bucket.
    Entry* insert(const K& key) {
        Entry* head = &m_buckets[bucketOf(key)];
        Entry* spare = nullptr;
        for (Entry* e = head; e; e = e->next) {
            if (!e->used)
                spare = e;
            else if (e->key == key)
                return e;
        }
        if (!spare) {
            spare = new (std::nothrow) Entry();
            if (!spare)
                throwOutOfMemory();
            spare->next = head->next;
            head->next = spare;
            ++m_outOfLine;
        }
        spare->key = key;
        spare->value = m_defaultValue;
        spare->used = true;
        ++m_used;
        return spare;
    }

    void resetEntry(Entry* e) {
        e->used = false;
        e->key = K();
        e->value = V();
    }

    static int nextBucketCount(int count) {
        static const int primes[] = {37, 67, 131, 257, 521, 1031, 2053, 4099, 8209, 16411, 32771, 65543, 129403};
        for (int p : primes)
            if (p > count)
                return p;
        return (count + 129403) | 1;
    }

    void rehash() {
        int newCount = nextBucketCount(m_bucketCount);
        Entry* newBuckets = new (std::nothrow) Entry[newCount];
        if (!newBuckets)
            throwOutOfMemory();

        Entry* oldBuckets = m_buckets;
        int oldCount = m_bucketCount;
        m_buckets = newBuckets;
        m_bucketCount = newCount;
        m_threshold = static_cast<int>(m_loadFactor * static_cast<float>(newCount));
        m_used = 0;
        m_outOfLine = 0;

        for (int b = 0; b < oldCount; ++b) {
            for (Entry* e = &oldBuckets[b]; e; e = e->next) {
                if (!e->used)
                    continue;
                Entry* n = insert(e->key);
                n->value = std::move(e->value);
            }
        }
        freeBuckets(oldBuckets, oldCount);
    }

    static void freeBuckets(Entry* buckets, int count) {
        for (int b = 0; b < count; ++b) {
            Entry* e = buckets[b].next;
            while (e) {
                Entry* next = e->next;
                delete e;
                e = next;
            }
        }
        delete[] buckets;
    }

    void destroy() {
        freeBuckets(m_buckets, m_bucketCount);
        m_buckets = nullptr;
        m_bucketCount = 0;
        m_loadFactor = 0.75f;
        m_used = 0;
        m_threshold = 0;
        m_outOfLine = 0;
    }

    void copyFrom(const Hashtable& other) {
        other.forEach([this](const K& k, V& v) { (*this)[k] = v; });
    }
};

} // namespace lang
