/*
 * Keeps a composite's parts in order, with a bounding box updated as each part is added, and draws
 * every part relative to an origin placed by the anchors.
 */
#include "game/CompoSprite.h"

#include "game/Anchor.h"

#include <algorithm>

namespace game {

void CompoSprite::addPart(const lang::String& spriteName, Sprite* sprite, float x, float y) {
    Part part;
    part.spriteName = spriteName;
    part.sprite = sprite;
    part.x = x;
    part.y = y;
    m_parts.add(part);
    // The bounds must follow every append, since computeBounds folds in only the last part.
    computeBounds();
}

// Extending the running extremes by the new part gives the same box as a scan
// over all parts, without making a long part list quadratic.
void CompoSprite::computeBounds() {
    const Part& p = m_parts.last();
    const Sprite* s = p.sprite.get();
    int left = static_cast<int>(p.x) - s->pivotX();
    // Example: a part at (10, 5) whose 8 by 8 sprite has its pivot at (4, 4) covers 6..14 across
    // and 1..9 down; alone it gives width 8, height 8 and origin (-6, -1).
    int top = static_cast<int>(p.y) - s->pivotY();
    int right = left + s->width();
    int bottom = top + s->height();
    if (m_parts.size() == 1) {
        m_minLeft = left;
        m_minTop = top;
        m_maxRight = right;
        m_maxBottom = bottom;
    } else {
        m_minLeft = std::min(m_minLeft, left);
        m_minTop = std::min(m_minTop, top);
        m_maxRight = std::max(m_maxRight, right);
        m_maxBottom = std::max(m_maxBottom, bottom);
    }
    m_width = m_maxRight - m_minLeft;
    m_height = m_maxBottom - m_minTop;
    m_originX = -m_minLeft;
    m_originY = -m_minTop;
}

void CompoSprite::draw(gr::Context* context, float x, float y, int vertical, int horizontal) const {
    switch (vertical) {
    case TOP:
        // TOP puts the box's top edge on y: with origin -1, the pivot of the part above lands at y
        // + 4.
        y += m_originY;
        break;
    case VCENTER:
        y += m_originY - halfFloor(m_height);
        break;
    case BOTTOM:
        y += m_originY - m_height;
        break;
    default:
        break;
    }
    switch (horizontal) {
    case LEFT:
        x += m_originX;
        break;
    case HCENTER:
        x += m_originX - halfFloor(m_width);
        break;
    case RIGHT:
        x += m_originX - m_width;
        break;
    default:
        break;
    }
    for (const Part& p : m_parts)
        p.sprite->draw(context, x + p.x, y + p.y, VPIVOT, HPIVOT);
}

} // namespace game
