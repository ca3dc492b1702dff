// Named composite sprites loaded from a composite sprite set file.
//
// File (big-endian): "TUV8", a 32-bit length of the rest, then chunks.
// "COMP" version 1: composite count (int16), then per composite its name, part
// count (int16) and per part a sprite name and x, y (int16). There is no older
// form. Part sprites are resolved when the set loads, so their sheets must be
// loaded first.
#pragma once

#include "game/CompoSprite.h"
#include "lang/Hashtable.h"

namespace game {

class ResourceFile;
class SpriteProvider;

class CompoSpriteSet : public lang::Object {
public:
    // Throws the stream's IOExceptions, "Malformed TUV8 file: {0}" for a bad
    // magic or length, and Exception "Sprite "{0}" not loaded while loading
    // {1}" for a part the provider does not know.
    CompoSpriteSet(const lang::String& fileName, SpriteProvider* provider);
    CompoSpriteSet(ResourceFile& file, SpriteProvider* provider);
    ~CompoSpriteSet() override;

    // Null when absent.
    CompoSprite* get(const lang::String& name) const;
    const lang::Hashtable<lang::String, lang::Ptr<CompoSprite>>& composites() const { return m_composites; }

private:
    lang::Hashtable<lang::String, lang::Ptr<CompoSprite>> m_composites;

    void load(ResourceFile& file, SpriteProvider* provider);
};

} // namespace game
