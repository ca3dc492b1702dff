// The native record of one physics object: everything the engine needs to
// simulate it, draw it and keep its script table current.
#pragma once

#include "game/CompoSprite.h"
#include "game/Sprite.h"
#include "gr/Image.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lua/LuaTable.h"

#include <limits>

class b2Body;

// One recorded physics state; positions in world units, angle in radians.
struct PhysicsPose {
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;
};

// Material kinds set by setMaterial; the numbers are what contact handling and
// the rolling sounds compare against.
enum MaterialKind {
    MATERIAL_NONE = 0,
    MATERIAL_WOOD = 1,
    MATERIAL_ROCK = 2,
    MATERIAL_LIGHT = 3,
    MATERIAL_PROPELLER = 4,
    MATERIAL_IMMOVABLE = 5,
    MATERIAL_HOLTBIRD_ASH = 6,
};

class RenderObjectData {
public:
    lang::String name;
    // objects.world[name]; its registry reference is what the frame sync writes through.
    lua::LuaTable table;
    b2Body* body = nullptr;
    lang::String spriteName;
    // Resolved from the resource registry; null until it can be looked up.
    // Counted, so that a script releasing or reloading the sheet or composite
    // set cannot leave the object pointing at freed memory: the object keeps
    // what it was given (a sprite holds its own image) until it is set again.
    lang::Ptr<game::Sprite> sprite;
    lang::Ptr<game::CompoSprite> compoSprite;
    lang::Ptr<gr::Image> texture;
    // Two recorded states; WorldObjects' owner says which one is the newest.
    PhysicsPose physicsState[2];
    // The body rotation (sine, cosine) last turned into an angle, and that
    // angle; NaN never equals a rotation, so the first one is always measured.
    float measuredRotationSin = std::numeric_limits<float>::quiet_NaN();
    float measuredRotationCos = std::numeric_limits<float>::quiet_NaN();
    float measuredAngle = 0.0f;
    float radius = -1.0f; // circles only; -1 for boxes and polygons
    float width = 0.0f;
    float height = 0.0f;
    // The drawn pose, interpolated between the two recorded states.
    float renderX = 0.0f;
    float renderY = 0.0f;
    float renderAngle = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float baseScaleX = 1.0f;
    float baseScaleY = 1.0f;
    bool usesCompoSprite = false;
    bool mirrored = false;
    bool autoFacing = false;
    bool drawUnrotated = false;
    bool noBulletHitWobble = false;
    bool ignoredByMovement = false;
    bool canGetUp = false;
    bool ghost = false;
    bool isCharacter = false;
    bool selectsAnimation = false;
    bool collisionEnabled = true;
    bool bullet = false;
    bool isCircle = false;
    int materialKind = MATERIAL_NONE;
    bool gettingUp = false;
    float gettingUpTimer = 0.0f; // seconds
    // Set by contact handling inside a step, applied after it (bodies cannot be
    // changed while the world is locked).
    bool pendingVelocity = false;
    float pendingVelocityX = 0.0f;
    float pendingVelocityY = 0.0f;
    float zOrder = 0.0f;
    bool wasAwake = false;
    bool destroyTimerArmed = false;
    float destroyTimer = 0.0f; // seconds left
    bool wobbleActive = false;
    float wobbleTime = 0.0f; // seconds since the wobble started
    float wobbleAmplitude = 0.0f;
    float wobbleStartAmplitude = 0.0f;
    float wobbleGain = 0.0f;
    float wobbleFrequency = 0.0f;

    // Bookkeeping of WorldObjects: index in its dense object list, and whether
    // the object was removed while that list was being walked.
    int listIndex = -1;
    bool removed = false;

    // Starts the countdown after which the object is handed to the scripts as dead.
    void armDestroyTimer(float seconds) {
        destroyTimerArmed = true;
        destroyTimer = seconds;
    }
};
