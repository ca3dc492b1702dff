// A data-driven particle emitter of the scene layer: a drawable scene node
// whose behaviour is given by a description read from a property file. The
// resource manager loads each named system once and hands out clones that
// share its description.
//
// Emission, simulation and drawing exist only for renderer kinds this program
// does not have: on both OpenGL renderers a system with live particles only
// says that it cannot be drawn. The game's own effects are the game layer's
// Particles, not this class.
#pragma once

#include "gr/Shader.h"
#include "gr/Texture.h"
#include "hgr/ValueDomain.h"
#include "hgr/Visual.h"
#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

#include <cstdint>

namespace gr {
class Context;
}
namespace io {
class InputStream;
class PropertyParser;
}

namespace hgr {

class ResourceManager;

class ParticleSystem : public Visual {
public:
    // Stored names "LOOP", "LIFE", "RANDOM".
    enum AnimationType { ANIMATION_LOOP = 0, ANIMATION_LIFE, ANIMATION_RANDOM, ANIMATION_COUNT };
    // Stored names "CAMERAUP", "WORLDUP".
    enum ViewType { VIEW_CAMERAUP = 0, VIEW_WORLDUP, VIEW_COUNT };
    // Stored names "NONE", "OLDEST", "RANDOM": what goes when a limit is reached.
    enum KillType { KILL_NONE = 0, KILL_OLDEST, KILL_RANDOM, KILL_COUNT };

    // The upper limit of both emission counts.
    static constexpr int MAX_COUNT = 10922;

    // What a property file says about a system. Every key is required except
    // "particlealignedtousernormal" (false when absent).
    class Description : public lang::Object {
    public:
        int32_t systemMaxEmissions = 0;
        ValueDomain systemRate;
        ValueDomain systemStopTime;
        ValueDomain systemLifetime;
        int32_t emissionMaxParticles = 0;
        ValueDomain emissionRate;
        ValueDomain emissionStopTime;
        ValueDomain emissionLifetime;
        ValueDomain emissionPosition;
        ValueDomain particleLifetime;
        ValueDomain particleStartVelocity;
        ValueDomain particleStartPosition;
        ValueDomain particleStartSize;
        ValueDomain particleEndSize;
        ValueDomain particleStartAlpha;
        ValueDomain particleEndAlpha;
        ValueDomain particleStartColor;
        ValueDomain particleEndColor;
        ValueDomain spriteElasticity;
        ValueDomain spriteRotation;
        ValueDomain spriteStartRotationSpeed;
        ValueDomain spriteEndRotationSpeed;
        float gravity = 0;
        float wind[3] = {0, 0, 0};
        // Frames per second, 0 to 100.
        float textureFrameRate = 0;
        // A square number: the frames fill a square grid of the texture.
        int32_t textureFrames = 0;
        lang::String textureName;
        lang::String shaderName;
        int32_t textureAnimation = ANIMATION_RANDOM;
        int32_t textureView = VIEW_CAMERAUP;
        int32_t emissionLimitKill = KILL_NONE;
        int32_t systemLimitKill = KILL_NONE;
        bool particleUpdateAlways = false;
        bool particleAlignedToUserNormal = false;
        float particleUserNormal[3] = {0, 0, 0};

        // Filled when a system is constructed from the description.
        lang::Ptr<gr::Texture> texture;
        lang::Ptr<gr::Shader> shader;

        // Reads every key, then validates. fileName names the file in the
        // messages; failures throw Exception (the parser's own IOException for
        // a missing or malformed integer, number or boolean).
        void read(const io::PropertyParser& properties, const lang::String& fileName);
        // The limits and combinations a simulation relies on; throws Exception
        // naming the file and the first value that breaks them.
        void validate(const lang::String& fileName) const;
        // Reads the stream whole with one read and parses it; fileName names
        // the file in messages. A short read throws IOException "Failed to
        // read particle system {0}" with the stream's name.
        void load(io::InputStream& in, const lang::String& fileName);
    };

    // One live particle, in the system's space.
    struct Particle {
        float position[3] = {0, 0, 0};
        float velocity[3] = {0, 0, 0};
        float age = 0;
        float lifetime = 0;
    };

    // Loads the description from fileName, then its texture (textureDirectory
    // followed by "texturename") and shader (shaderDirectory followed by
    // "shadername") through the manager, and binds the texture to the
    // shader's "BASEMAP". Nothing is kept when any step throws.
    ParticleSystem(ResourceManager& manager, const lang::String& fileName, const lang::String& textureDirectory,
                   const lang::String& shaderDirectory);

    // A new system sharing this one's description, with the node values and
    // cloned children of this one, and no live particles.
    lang::Ptr<Node> clone() const override;
    lang::Ptr<ParticleSystem> cloneSystem() const;

    // Nothing unless priority is the shader's and a particle is alive; on the
    // OpenGL renderers it then writes "Particle systems used but
    // ParticleSystem::render() not implemented on this platform!" to the
    // debug output.
    void render(gr::Context* context, Camera* camera, int priority) override;
    void getShaders(lang::Array<lang::Ptr<gr::Shader>>& shaders) override;

    const Description& description() const { return *m_description; }
    // The live particles; empty until something simulates the system.
    lang::Array<Particle>& particles() { return m_particles; }

private:
    explicit ParticleSystem(const lang::Ptr<Description>& description);

    lang::Ptr<Description> m_description;
    lang::Array<Particle> m_particles;
};

} // namespace hgr
