// Growable array of default-constructible values.
#pragma once

#include "lang/OutOfMemory.h"

#include <new>
#include <utility>

namespace lang {

// Every slot up to the capacity holds a constructed value; slots beyond the size
// hold the default value, which is why shrinking resets the dropped slots.
template <class T>
class Array {
public:
    Array() : m_data(nullptr), m_size(0), m_cap(0) {}
    explicit Array(int size) : Array() { resize(size); }
    Array(int size, const T& value) : Array() {
        resize(size);
        for (int i = 0; i < size; ++i)
            m_data[i] = value;
    }
    Array(const Array& other) : Array() {
        reserve(other.m_size);
        for (int i = 0; i < other.m_size; ++i)
            m_data[i] = other.m_data[i];
        m_size = other.m_size;
    }
    Array(Array&& other) noexcept : m_data(other.m_data), m_size(other.m_size), m_cap(other.m_cap) {
        other.m_data = nullptr;
        other.m_size = other.m_cap = 0;
    }
    ~Array() { delete[] m_data; }

    Array& operator=(const Array& other) {
        if (this != &other) {
            Array copy(other);
            swap(copy);
        }
        return *this;
    }
    Array& operator=(Array&& other) noexcept {
        if (this != &other) {
            Array moved(std::move(other));
            swap(moved);
        }
        return *this;
    }

    void swap(Array& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_cap, other.m_cap);
    }

    int size() const { return m_size; }
    int capacity() const { return m_cap; }
    bool empty() const { return m_size == 0; }

    T& operator[](int i) { return m_data[i]; }
    const T& operator[](int i) const { return m_data[i]; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    T& last() { return m_data[m_size - 1]; }
    const T& last() const { return m_data[m_size - 1]; }

    void add(const T& item) {
        if (m_size == m_cap) {
            // item may live inside this array; keep it alive across the move.
            T copy(item);
            grow(m_size + 1);
            m_data[m_size++] = std::move(copy);
        } else {
            m_data[m_size++] = item;
        }
    }
    void add(T&& item) {
        if (m_size == m_cap) {
            T moved(std::move(item));
            grow(m_size + 1);
            m_data[m_size++] = std::move(moved);
        } else {
            m_data[m_size++] = std::move(item);
        }
    }

    // New slots hold the default value; dropped slots are reset to it.
    void resize(int n) {
        if (n < 0)
            n = 0;
        if (n > m_cap)
            grow(n);
        for (int i = n; i < m_size; ++i)
            m_data[i] = T();
        m_size = n;
    }
    void reserve(int n) {
        if (n > m_cap)
            grow(n);
    }
    void clear() { resize(0); }

    // Removes the item at index, shifting the rest down by one.
    void remove(int index) {
        if (index < 0 || index >= m_size)
            return;
        for (int i = index; i + 1 < m_size; ++i)
            m_data[i] = std::move(m_data[i + 1]);
        m_data[--m_size] = T();
    }
    int indexOf(const T& item) const {
        for (int i = 0; i < m_size; ++i)
            if (m_data[i] == item)
                return i;
        return -1;
    }

private:
    T* m_data;
    int m_size;
    int m_cap;

    // Doubles, but never below 32 bytes worth of elements, and never below n.
    void grow(int n) {
        int cap = 2 * m_cap;
        if (static_cast<long long>(cap) * static_cast<long long>(sizeof(T)) < 32) {
            cap = static_cast<int>(32 / sizeof(T));
            if (cap < 1)
                cap = 1;
        }
        if (cap < n)
            cap = n;
        // Value-initialised, so spare slots of plain types hold zero too.
        T* data = new (std::nothrow) T[cap]();
        if (!data)
            throwOutOfMemory();
        for (int i = 0; i < m_size; ++i)
            data[i] = std::move(m_data[i]);
        delete[] m_data;
        m_data = data;
        m_cap = cap;
    }
};

} // namespace lang
