// Palette entries kept in system memory as "A8R8G8B8".
#pragma once

#include "gr/Palette.h"

#include <cstdint>
#include <vector>

namespace gr {

class GL_Palette : public Palette {
public:
    explicit GL_Palette(int entries);

    // Ranges reaching outside the palette are cut to it.
    void setEntries(int first, const void* src, SurfaceFormat srcFormat, int count) override;
    void getEntries(int first, void* dst, SurfaceFormat dstFormat, int count) const override;
    int size() const override { return m_size; }
    SurfaceFormat format() const { return SurfaceFormat::SURFACE_A8R8G8B8; }
    const uint8_t* entries() const { return m_entries.data(); }

private:
    int m_size;
    std::vector<uint8_t> m_entries;
};

} // namespace gr
