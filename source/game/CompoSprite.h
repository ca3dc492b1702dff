// A picture assembled from sprites of loaded sheets, each placed with its
// pivot on an offset from the composite's origin.
#pragma once

#include "game/Sprite.h"
#include "lang/Array.h"
#include "lang/String.h"

namespace gr {
class Context;
}

namespace game {

class CompoSprite : public lang::Object {
public:
    struct Part {
        lang::String spriteName;
        // Counted, so that releasing or reloading the sheet cannot leave the
        // part pointing at a freed sprite.
        lang::Ptr<Sprite> sprite;
        float x = 0;
        float y = 0;
    };

    // Appends a part and recomputes the bounds.
    void addPart(const lang::String& spriteName, Sprite* sprite, float x, float y);

    // Anchors as for sprites; "VPIVOT"/"HPIVOT" (and "BASELINE") put the
    // origin on (x, y).
    void draw(gr::Context* context, float x, float y, int vertical, int horizontal) const;

    const lang::Array<Part>& parts() const { return m_parts; }
    // Size of the bounding box of all parts.
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The origin measured from the bounding box's top-left corner.
    int originX() const { return m_originX; }
    int originY() const { return m_originY; }

private:
    lang::Array<Part> m_parts;
    int m_width = 0;
    int m_height = 0;
    int m_originX = 0;
    int m_originY = 0;
    int m_minLeft = 0, m_minTop = 0, m_maxRight = 0, m_maxBottom = 0;

    void computeBounds();
};

} // namespace game
