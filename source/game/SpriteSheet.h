// One image holding many named sprites, loaded from a sprite sheet file.
//
// File (big-endian): "TUV8", a 32-bit length of the rest, then chunks (4-byte
// identifier, 32-bit size, data). "SPRT" version 1: image name (relative to
// the sheet's folder), sprite count (int16), then per sprite its name and
// x, y, width, height, pivot x, pivot y (int16 each). The older form is the
// "SPRT" content after the version, from offset 0, with no header.
#pragma once

#include "game/Sprite.h"
#include "gr/Image.h"
#include "lang/Hashtable.h"
#include "lang/String.h"

namespace gr {
class Context;
}

namespace game {

class ResourceFile;

class SpriteSheet : public lang::Object {
public:
    // Loads the file (its full path; the image path is built from it). Throws
    // the stream's IOExceptions, "Malformed TUV8 file: {0}", "Missing image
    // name in {0}" and whatever Context::loadImage throws.
    SpriteSheet(gr::Context* context, const lang::String& fileName);
    // Parses bytes already in memory; used by the fuzz targets.
    SpriteSheet(gr::Context* context, ResourceFile& file);
    // An empty sheet over an image the caller already has.
    explicit SpriteSheet(gr::Image* image);
    ~SpriteSheet() override;

    // Pivot x is 0; replaces an earlier sprite of that name.
    Sprite* addSprite(const lang::String& name, int16_t x, int16_t y, int16_t width, int16_t height, int16_t pivotY);
    // Null when absent.
    Sprite* getSprite(const lang::String& name) const;
    gr::Image* image() const { return m_image.get(); }
    const lang::Hashtable<lang::String, lang::Ptr<Sprite>>& sprites() const { return m_sprites; }

private:
    // A Ptr, so that a load that throws half-way releases it.
    lang::Ptr<gr::Image> m_image;
    lang::Hashtable<lang::String, lang::Ptr<Sprite>> m_sprites;

    void load(gr::Context* context, ResourceFile& file);
    void readSprites(ResourceFile& file);
};

} // namespace game
