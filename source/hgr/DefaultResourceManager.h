// The resource manager of one rendering context: textures, cube textures and
// particle systems are cached by name; shaders are cached by the context.
#pragma once

#include "hgr/ResourceManager.h"
#include "lang/Hashtable.h"

namespace hgr {

class DefaultResourceManager : public ResourceManager {
public:
    explicit DefaultResourceManager(gr::Context* context);
    ~DefaultResourceManager() override;

    // Forwarded to the context's createShader.
    lang::Ptr<gr::Shader> getShader(const lang::String& name, int flags) override;
    // The texture cached under name, else the context's loadTexture of the
    // resolved file name, cached under name. A failed load caches nothing.
    lang::Ptr<gr::Texture> getTexture(const lang::String& name) override;
    // The same with the context's loadCubeTexture, which the OpenGL renderers
    // refuse.
    lang::Ptr<gr::Texture> getCubeTexture(const lang::String& name) override;
    // The first request for a name loads the system and caches it; every
    // request returns a clone of the cached one.
    lang::Ptr<ParticleSystem> getParticleSystem(const lang::String& name, const lang::String& textureDirectory,
                                                const lang::String& shaderDirectory) override;

    // An extension with its dot (".png") put in place of the last four
    // characters of texture names longer than four; empty keeps names as given.
    void setTextureExtension(const lang::String& extension) { m_textureExtension = extension; }
    const lang::String& textureExtension() const { return m_textureExtension; }
    // The file a texture name is loaded from.
    lang::String resolveTextureName(const lang::String& name) const;

    gr::Context* context() const { return m_context.get(); }
    int cachedTextureCount() const { return m_textures.size(); }
    int cachedParticleSystemCount() const { return m_particleSystems.size(); }

private:
    lang::String m_textureExtension;
    lang::Ptr<gr::Context> m_context;
    lang::Hashtable<lang::String, lang::Ptr<gr::Texture>> m_textures;
    lang::Hashtable<lang::String, lang::Ptr<gr::Texture>> m_cubeTextures;
    lang::Hashtable<lang::String, lang::Ptr<ParticleSystem>> m_particleSystems;
};

} // namespace hgr
