// Text held as zero-terminated UTF-8 bytes; up to 15 bytes live inline.
#pragma once

#include "lang/Array.h"

namespace lang {

class Converter;

class String {
public:
    String();
    String(const char* text);
    // Takes len bytes of text (which need not be zero-terminated).
    String(const char* text, int len);
    // Decodes bytes with the converter and stores them as UTF-8; bytes that do
    // not decode are skipped one at a time.
    String(const void* bytes, int len, const Converter& decoder);
    // Zero-terminated UTF-16LE text (host-order char16_t units).
    String(const char16_t* wideText);
    String(const String& other);
    String(String&& other) noexcept;
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);

    // Replaces the text with count bytes of source from start; the count is
    // clipped to the source text.
    void assign(const String& source, int start, int count);
    void assign(const char* text, int len);

    int length() const { return m_len; }
    bool empty() const { return m_len == 0; }
    const char* c_str() const { return data(); }
    // Byte at index (no bounds check).
    char charAt(int index) const { return data()[index]; }
    char operator[](int index) const { return data()[index]; }

    String& append(const String& other);
    String& append(const char* text);
    String& append(const char* text, int len);
    String& append(char c);
    String& operator+=(const String& other) { return append(other); }
    String& operator+=(const char* text) { return append(text); }
    String& operator+=(char c) { return append(c); }

    // Bytes [begin, end), both clipped to the text.
    String substring(int begin, int end) const;
    String substring(int begin) const { return substring(begin, m_len); }

    // Byte position of the first occurrence at or after start; -1 when absent.
    int indexOf(const String& text, int start = 0) const;
    int indexOf(char c, int start = 0) const;
    // Byte position of the last occurrence starting at or before start
    // (start < 0 means from the end); -1 when absent.
    int lastIndexOf(const String& text, int start = -1) const;
    int lastIndexOf(char c, int start = -1) const;

    bool startsWith(const String& prefix) const;
    bool endsWith(const String& suffix) const;

    // ASCII letters only; bytes 0x80 and above pass unchanged.
    String toLowerCase() const;
    String toUpperCase() const;
    // Every '\' becomes '/'.
    String toForwardSlashes() const;

    // Empty pieces are kept; the last piece is the rest after the last delimiter.
    Array<String> split(char delimiter) const;

    // Encodes with the converter into buffer as far as whole characters fit and
    // returns the byte count the whole text needs. Characters that fail to
    // decode or encode are skipped. buffer may be null when size is 0.
    int getBytes(void* buffer, int size, const Converter& encoder) const;
    // Copies into buffer, truncating; always zero-terminates when size > 0.
    // Returns true when the whole text fit.
    bool get(char* buffer, int size) const;

    // h = h * 31 + signed byte, with 32-bit wrap-around.
    int hashCode() const;

    // Byte-wise unsigned; on a common prefix the shorter string orders first.
    int compareTo(const String& other) const;
    bool operator==(const String& o) const;
    bool operator!=(const String& o) const { return !(*this == o); }
    bool operator<(const String& o) const { return compareTo(o) < 0; }
    bool operator>(const String& o) const { return compareTo(o) > 0; }
    bool operator<=(const String& o) const { return compareTo(o) <= 0; }
    bool operator>=(const String& o) const { return compareTo(o) >= 0; }
    bool operator==(const char* o) const;
    bool operator!=(const char* o) const { return !(*this == o); }

    // True while the text is held without a heap block.
    bool isInline() const { return m_cap <= INLINE_CAPACITY; }
    int capacity() const { return m_cap; }

    static constexpr int INLINE_CAPACITY = 15;

private:
    union {
        char m_inline[INLINE_CAPACITY + 1];
        char* m_heap;
    };
    int m_len;
    int m_cap;

    char* data() { return m_cap > INLINE_CAPACITY ? m_heap : m_inline; }
    const char* data() const { return m_cap > INLINE_CAPACITY ? m_heap : m_inline; }
    void reserveBytes(int n);
    void release();
};

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);

} // namespace lang
