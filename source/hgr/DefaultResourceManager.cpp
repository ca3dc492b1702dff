/*
 * Caches what the context loads, keyed by the name the caller asked for. getTexture and
 * getCubeTexture return the stored pointer on a repeat request, while getShader goes to the
 * context every time. Particle systems are loaded once per name and every caller gets a clone, so
 * the cached original itself is never handed out.
 */
#include "hgr/DefaultResourceManager.h"

#include "gr/Context.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "hgr/ParticleSystem.h"

namespace hgr {

DefaultResourceManager::DefaultResourceManager(gr::Context* context) : m_context(context) {}

// The caches go before the context they were made with.
DefaultResourceManager::~DefaultResourceManager() {
    m_particleSystems.clear();
    m_cubeTextures.clear();
    m_textures.clear();
}

// Example with extension ".png": "rock.tga" (8 characters) becomes "rock" + ".png" = "rock.png";
// "a.tg" has only four characters and is returned as given. The cache key stays the unresolved
// name.
lang::String DefaultResourceManager::resolveTextureName(const lang::String& name) const {
    if (m_textureExtension.empty() || name.length() <= 4)
        return name;
    return name.substring(0, name.length() - 4) + m_textureExtension;
}

lang::Ptr<gr::Shader> DefaultResourceManager::getShader(const lang::String& name, int flags) {
    return m_context->createShader(name, flags);
}

lang::Ptr<gr::Texture> DefaultResourceManager::getTexture(const lang::String& name) {
    if (const lang::Ptr<gr::Texture>* cached = m_textures.find(name))
        return *cached;
    lang::Ptr<gr::Texture> texture = m_context->loadTexture(resolveTextureName(name));
    m_textures[name] = texture;
    return texture;
}

lang::Ptr<gr::Texture> DefaultResourceManager::getCubeTexture(const lang::String& name) {
    if (const lang::Ptr<gr::Texture>* cached = m_cubeTextures.find(name))
        return *cached;
    lang::Ptr<gr::Texture> texture = m_context->loadCubeTexture(name);
    m_cubeTextures[name] = texture;
    return texture;
}

lang::Ptr<ParticleSystem> DefaultResourceManager::getParticleSystem(const lang::String& name,
                                                                    const lang::String& textureDirectory,
                                                                    const lang::String& shaderDirectory) {
    // The key is the name alone; directories passed with later requests for a cached name are not
    // used.
    if (const lang::Ptr<ParticleSystem>* cached = m_particleSystems.find(name))
        return (*cached)->cloneSystem();
    lang::Ptr<ParticleSystem> loaded = new ParticleSystem(*this, name, textureDirectory, shaderDirectory);
    m_particleSystems[name] = loaded;
    return loaded->cloneSystem();
}

} // namespace hgr
