/*
 * Keeps the palette as four bytes per entry and converts to and from the caller's format with
 * SurfaceFormat::copyPixels. Both directions cut the range at the palette's end.
 */
#include "gr/gl/GL_Palette.h"

#include <algorithm>

namespace gr {

// A negative entry count gives an empty palette.
GL_Palette::GL_Palette(int entries) : m_size(std::max(0, entries)), m_entries(size_t(m_size) * 4) {}

void GL_Palette::setEntries(int first, const void* src, SurfaceFormat srcFormat, int count) {
    if (first < 0 || !src)
        return;
    // E.g. size 256, first 250, count 10 copies 6 entries; a first at or past the end leaves count
    // at or below zero, and nothing is copied.
    count = std::min(count, m_size - first);
    if (count > 0)
        format().copyPixels(m_entries.data() + size_t(first) * 4, srcFormat, src, count);
}

void GL_Palette::getEntries(int first, void* dst, SurfaceFormat dstFormat, int count) const {
    if (first < 0 || !dst)
        return;
    count = std::min(count, m_size - first);
    if (count > 0)
        dstFormat.copyPixels(dst, format(), m_entries.data() + size_t(first) * 4, count);
}

} // namespace gr
