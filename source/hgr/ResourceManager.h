// Shared graphics resources by name: shaders, textures, cube textures and
// particle systems. One manager is installed for the whole process; the
// start-up installs a DefaultResourceManager right after it has made the
// rendering context, and releases it before the context goes.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace gr {
class Context;
class Shader;
class Texture;
}

namespace hgr {

class ParticleSystem;

class ResourceManager : public lang::Object {
public:
    virtual lang::Ptr<gr::Shader> getShader(const lang::String& name, int flags) = 0;
    virtual lang::Ptr<gr::Texture> getTexture(const lang::String& name) = 0;
    virtual lang::Ptr<gr::Texture> getCubeTexture(const lang::String& name) = 0;
    // A new system for every request, sharing the description that the first
    // request for the name loaded (see ParticleSystem's constructor for the
    // directories).
    virtual lang::Ptr<ParticleSystem> getParticleSystem(const lang::String& name, const lang::String& textureDirectory,
                                                        const lang::String& shaderDirectory) = 0;

    // The installed manager. When none is installed, a DefaultResourceManager
    // for context is made and installed first (context must then be a
    // heap object shared through Ptr).
    static ResourceManager* current(gr::Context* context);
    // The installed manager, or null.
    static ResourceManager* installed();
    // Replaces the installed manager; null releases it.
    static void install(ResourceManager* manager);
};

} // namespace hgr
