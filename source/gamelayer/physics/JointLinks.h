// What the world objects need from the joint records: removal clean-up, the
// get-up rule's "is this object held by a joint", and the anchor publication
// that follows the object sync.
#pragma once

#include "lang/String.h"

class RenderObjectData;

class JointLinks {
public:
    virtual ~JointLinks() = default;

    // Called when a registered object is removed, after its body is gone: the
    // object at the other end of each timed link naming it arms its destroy
    // timer, and those links are dropped.
    virtual void removeTimedLinks(const lang::String& name) = 0;

    // Called on every removeObject, registered name or not: joint records naming
    // the object are dropped (Box2D already destroyed their joints with the body).
    virtual void removeJointRecords(const lang::String& name) = 0;

    // True when the object is an end of any joint record.
    virtual bool isJointEnd(const RenderObjectData& object) const = 0;

    // Writes the joint anchors into objects.joints; runs right after the object sync.
    virtual void publishJointAnchors() = 0;
};
