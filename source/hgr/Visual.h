// A scene node that can be drawn. Particle systems are the only kind here.
#pragma once

#include "hgr/Node.h"
#include "lang/Array.h"

namespace gr {
class Context;
class Shader;
}

namespace hgr {

// The scene's point of view. No camera class exists in this program yet; the
// drawing calls take one so that a scene renderer can pass it through.
class Camera;

class Visual : public Node {
public:
    // Draws the parts of this visual whose shader has the given priority.
    virtual void render(gr::Context* context, Camera* camera, int priority) = 0;
    // Appends the shaders this visual draws with.
    virtual void getShaders(lang::Array<lang::Ptr<gr::Shader>>& shaders) = 0;
};

} // namespace hgr
