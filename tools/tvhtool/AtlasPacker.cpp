/*
 * Skyline packing of sprite rectangles into one atlas. pack sorts the rectangles tallest first,
 * then widest. It lists every power-of-two size up to m_maxSize whose area covers the padded total
 * and tries them smallest first through packInto. packInto places each rectangle on a skyline of
 * segments and gives up as soon as one does not fit. The first size where every rectangle fits
 * wins.
 */
#include "AtlasPacker.h"

#include <algorithm>
#include <cstdlib>

namespace tvhtool {

namespace {

// One stretch of the skyline: columns x to x + width - 1 are free from row y down. The segments
// stay sorted by x, touch end to end and together cover the atlas width.
struct Segment {
    int x;
    int y;
    int width;
};

} // namespace

// Writes x and y into rects as it goes, so a failed attempt leaves partial positions behind; pack
// simply overwrites them on the next size.
bool AtlasPacker::packInto(std::vector<Rect>& rects, const std::vector<int>& order, int width, int height) const {
    std::vector<Segment> sky{{0, 0, width}};
    for (int index : order) {
        Rect& r = rects[static_cast<size_t>(index)];
        int w = r.width + 2 * m_padding;
        int h = r.height + 2 * m_padding;
        // A bestY of -1 means no position has been found yet.
        int bestY = -1, bestX = 0;
        size_t bestSeg = 0;
        for (size_t i = 0; i < sky.size(); ++i) {
            int x = sky[i].x;
            // Segments are sorted by x, so once one start leaves no room for the cell's width,
            // every later start leaves less.
            if (x + w > width)
                break;
            // The cell rests on the highest segment it spans.
            int y = 0, spanned = 0;
            // Worked example: segments {x 0, y 5, w 4} and {x 4, y 2, w 6} with a cell 6 wide
            // starting at 0 span both, so the cell rests at y 5.
            for (size_t j = i; j < sky.size() && spanned < w; ++j) {
                y = std::max(y, sky[j].y);
                spanned += sky[j].width;
            }
            if (y + h > height)
                continue;
            // The strict comparison keeps the leftmost start among equally low ones.
            if (bestY < 0 || y < bestY) {
                bestY = y;
                bestX = x;
                bestSeg = i;
            }
        }
        if (bestY < 0)
            return false;
        // The stored corner is the content's, one padding inside the cell.
        r.x = bestX + m_padding;
        r.y = bestY + m_padding;
        // Raise the skyline under the new cell.
        Segment raised{bestX, bestY + h, w};
        size_t j = bestSeg;
        int end = bestX + w;
        // Segments wholly under the cell are dropped. The one reaching past its right edge is cut
        // down to the part beyond it.
        while (j < sky.size() && sky[j].x < end) {
            int segEnd = sky[j].x + sky[j].width;
            if (segEnd <= end) {
                sky.erase(sky.begin() + static_cast<long>(j));
            } else {
                sky[j].width = segEnd - end;
                sky[j].x = end;
                break;
            }
        }
        // The removals began at bestSeg and the cell starts where that segment did, so the raised
        // segment goes back in at the same index.
        sky.insert(sky.begin() + static_cast<long>(bestSeg), raised);
        // Merge neighbours of equal height.
        for (size_t k = 0; k + 1 < sky.size();) {
            if (sky[k].y == sky[k + 1].y) {
                sky[k].width += sky[k + 1].width;
                sky.erase(sky.begin() + static_cast<long>(k) + 1);
            } else {
                ++k;
            }
        }
    }
    return true;
}

bool AtlasPacker::pack(std::vector<Rect>& rects, int* atlasWidth, int* atlasHeight) const {
    std::vector<int> order(rects.size());
    long long area = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        order[i] = static_cast<int>(i);
        // Padded area, summed in long long so that many large sprites cannot overflow int.
        area += static_cast<long long>(rects[i].width + 2 * m_padding) * (rects[i].height + 2 * m_padding);
    }
    // The stable sort keeps the input order among rectangles of equal size, so the layout is
    // repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Rect& ra = rects[static_cast<size_t>(a)];
        const Rect& rb = rects[static_cast<size_t>(b)];
        if (ra.height != rb.height)
            return ra.height > rb.height;
        return ra.width > rb.width;
    });
    // Candidate sizes by area, squarer first.
    std::vector<std::pair<int, int>> sizes;
    // Only powers of two up to m_maxSize are tried. An area at least as large as the sprites is
    // needed but does not ensure a fit, so packInto decides.
    for (int w = 1; w <= m_maxSize; w *= 2)
        for (int h = 1; h <= m_maxSize; h *= 2)
            if (static_cast<long long>(w) * h >= area)
                sizes.push_back({w, h});
    std::sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) {
        long long aa = static_cast<long long>(a.first) * a.second, ab = static_cast<long long>(b.first) * b.second;
        if (aa != ab)
            return aa < ab;
        // At equal area the squarer size comes first, for example 64x64 before 32x128.
        return std::abs(a.first - a.second) < std::abs(b.first - b.second);
    });
    for (const auto& s : sizes) {
        if (packInto(rects, order, s.first, s.second)) {
            *atlasWidth = s.first;
            *atlasHeight = s.second;
            return true;
        }
    }
    // Reached when even the largest size fails, or when no size has enough area.
    return false;
}

} // namespace tvhtool
