// Resolves sprite names of loaded sprite sheets (never composite sprites).
#pragma once

#include "lang/String.h"

namespace game {

class Sprite;

class SpriteProvider {
public:
    virtual Sprite* getSprite(const lang::String& name) = 0;

protected:
    ~SpriteProvider() = default;
};

} // namespace game
