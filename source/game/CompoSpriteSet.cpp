/*
 * Reads the named composites of version-1 "COMP" chunks, resolving each part's sprite through the
 * provider as it is read. Unlike the font loader, it rejects a file without the header.
 */
#include "game/CompoSpriteSet.h"

#include "game/ResourceFile.h"
#include "game/SpriteProvider.h"
#include "lang/Throwable.h"

namespace game {

CompoSpriteSet::CompoSpriteSet(const lang::String& fileName, SpriteProvider* provider) {
    ResourceFile file(fileName);
    load(file, provider);
}

CompoSpriteSet::CompoSpriteSet(ResourceFile& file, SpriteProvider* provider) { load(file, provider); }

CompoSpriteSet::~CompoSpriteSet() {}

void CompoSpriteSet::load(ResourceFile& file, SpriteProvider* provider) {
    io::DataInputStream& in = file.in();
    if (!file.readHeader())
        throw lang::IOException(lang::Format("Malformed TUV8 file: {0}", file.fileName()));
    while (in.available() >= 1) {
        int32_t id, size;
        file.readChunk(&id, &size);
        if (id != ResourceFile::id("COMP")) {
            file.skip(size);
            continue;
        }
        if (in.readShort() != 1) {
            // Another version skips the chunk's remaining bytes, the two version bytes already
            // read.
            file.skipRest(size, 2);
            continue;
        }
        int count = file.readCount16();
        for (int i = 0; i < count; ++i) {
            lang::Ptr<CompoSprite> compo = new CompoSprite();
            lang::String name = in.readUTF();
            int parts = file.readCount16();
            for (int p = 0; p < parts; ++p) {
                lang::String spriteName = in.readUTF();
                Sprite* sprite = provider->getSprite(spriteName);
                // A sprite the provider lacks stops the whole load at this part.
                if (!sprite)
                    throw lang::Exception(
                        lang::Format("Sprite \"{0}\" not loaded while loading {1}", spriteName, file.fileName()));
                // Offsets are stored as int16 and widen to float without loss.
                float x = in.readShort();
                float y = in.readShort();
                compo->addPart(spriteName, sprite, x, y);
            }
            // A name that repeats, in this or a later chunk, replaces the earlier composite.
            m_composites[name] = compo;
        }
    }
}

CompoSprite* CompoSpriteSet::get(const lang::String& name) const {
    const lang::Ptr<CompoSprite>* c = m_composites.find(name);
    return c ? c->get() : nullptr;
}

} // namespace game
