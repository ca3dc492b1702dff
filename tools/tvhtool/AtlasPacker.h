// Packs rectangles into one power-of-two atlas with a skyline: each rectangle
// goes where its top is lowest (then leftmost), which keeps the waste under
// the skyline small for sprites sorted by height.
#pragma once

#include <vector>

namespace tvhtool {

class AtlasPacker {
public:
    struct Rect {
        int width = 0;
        int height = 0;
        // Filled by pack: top-left corner of the padded cell.
        int x = 0;
        int y = 0;
    };

    // Every rectangle gets padding pixels on each side, so that filtering at
    // sprite edges never reads a neighbour.
    explicit AtlasPacker(int padding, int maxSize) : m_padding(padding), m_maxSize(maxSize) {}

    // Places every rectangle (x, y are the content's corner, inside the
    // padding) in the smallest power-of-two atlas, trying wider then taller
    // sizes up to maxSize. Returns false when they do not fit.
    bool pack(std::vector<Rect>& rects, int* atlasWidth, int* atlasHeight) const;

private:
    int m_padding;
    int m_maxSize;

    bool packInto(std::vector<Rect>& rects, const std::vector<int>& order, int width, int height) const;
};

} // namespace tvhtool
