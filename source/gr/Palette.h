// A table of "A8R8G8B8" colour entries.
#pragma once

#include "gr/ContextObject.h"
#include "formats/SurfaceFormat.h"

namespace gr {

class Palette : public ContextObject {
public:
    // Converts count source pixels into the entries from first on.
    virtual void setEntries(int first, const void* src, SurfaceFormat srcFormat, int count) = 0;
    virtual void getEntries(int first, void* dst, SurfaceFormat dstFormat, int count) const = 0;
    virtual int size() const = 0;
};

} // namespace gr
