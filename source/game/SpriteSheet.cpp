/*
 * Loads a sprite sheet's image and its named sprites from a resource file, in either the chunked
 * form or the older headerless form, and owns the sprites by name. Each Sprite is built over the
 * sheet's current image and points back at the sheet. The destructor clears those back-pointers,
 * so sprites kept alive elsewhere never reach a destroyed sheet.
 */
#include "game/SpriteSheet.h"

#include "game/ResourceFile.h"
#include "gr/Context.h"
#include "gr/Image.h"

namespace game {

SpriteSheet::SpriteSheet(gr::Context* context, const lang::String& fileName) {
    ResourceFile file(fileName);
    load(context, file);
}

SpriteSheet::SpriteSheet(gr::Context* context, ResourceFile& file) { load(context, file); }

SpriteSheet::SpriteSheet(gr::Image* image) : m_image(image) {}

SpriteSheet::~SpriteSheet() {
    // Sprites held elsewhere (composite parts) outlive the sheet; they keep
    // their image but must not point back at a dead sheet.
    m_sprites.forEach([](const lang::String&, lang::Ptr<Sprite>& s) {
        if (s)
            s->m_sheet = nullptr;
    });
    // Clearing after the back-pointers are nulled drops the sheet's references; sprites still held
    // elsewhere survive with a null sheet.
    m_sprites.clear();
}

void SpriteSheet::load(gr::Context* context, ResourceFile& file) {
    io::DataInputStream& in = file.in();
    // readHeader returning false selects the older form: the image name and sprite list follow
    // directly.
    if (!file.readHeader()) {
        m_image = context->loadImage(file.imagePath(in.readUTF()));
        readSprites(file);
        return;
    }
    // Each version-1 "SPRT" chunk is read in turn. A later one replaces m_image and adds or
    // overwrites sprites by name, while sprites from earlier chunks keep their own reference to
    // the earlier image.
    while (in.available() >= 1) {
        int32_t id, size;
        file.readChunk(&id, &size);
        if (id != ResourceFile::id("SPRT")) {
            file.skip(size);
            continue;
        }
        if (in.readShort() != 1) {
            // Only version 1 is known; the rest of the chunk is not ours to read.
            file.skipRest(size, 2);
            continue;
        }
        m_image = context->loadImage(file.imagePath(in.readUTF()));
        readSprites(file);
    }
}

void SpriteSheet::readSprites(ResourceFile& file) {
    io::DataInputStream& in = file.in();
    int count = file.readCount16();
    for (int i = 0; i < count; ++i) {
        lang::String name = in.readUTF();
        int16_t v[6];
        for (int16_t& value : v)
            value = in.readShort();
        // The six shorts are x, y, width, height, pivot x and pivot y. An existing name is
        // overwritten, which releases the old sprite.
        m_sprites[name] = new Sprite(this, m_image.get(), v[0], v[1], v[2], v[3], v[4], v[5]);
    }
}

Sprite* SpriteSheet::addSprite(const lang::String& name, int16_t x, int16_t y, int16_t width, int16_t height,
                               int16_t pivotY) {
    // Uses whatever image the sheet holds now; on a sheet built over a null image the sprite
    // exists but never draws.
    Sprite* sprite = new Sprite(this, m_image.get(), x, y, width, height, 0, pivotY);
    m_sprites[name] = sprite;
    return sprite;
}

Sprite* SpriteSheet::getSprite(const lang::String& name) const {
    const lang::Ptr<Sprite>* s = m_sprites.find(name);
    return s ? s->get() : nullptr;
}

} // namespace game
