/*
 * Turns a property file into a validated particle-system description and builds scene nodes on it.
 * load reads the stream into a PropertyParser, read fetches each key through the helpers below and
 * ends with validate, and the file constructor then asks the resource manager for the texture and
 * shader. Clones share the one Description, including its texture and shader, and copy only node
 * values and children; render and getShaders read that shared shader.
 */
#include "hgr/ParticleSystem.h"

#include "gr/Context.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "hgr/NumberWords.h"
#include "hgr/ResourceManager.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "io/NumberText.h"
#include "io/PropertyParser.h"
#include "lang/Debug.h"
#include "lang/Exception.h"

#include <cmath>
#include <vector>

namespace hgr {

namespace {

using lang::Exception;
using lang::Format;
using lang::String;

// Position is the stored value: readEnum returns the index, which matches the enum orders in the
// header.
const char* const ANIMATION_NAMES[] = {"LOOP", "LIFE", "RANDOM"};
const char* const VIEW_NAMES[] = {"CAMERAUP", "WORLDUP"};
const char* const KILL_NAMES[] = {"NONE", "OLDEST", "RANDOM"};

// find's result is ignored; the caller's own parse rejects text that does not fit.
String valueOf(const io::PropertyParser& properties, const char* key) {
    String value;
    properties.find(key, value);
    return value;
}

ValueDomain readDomain(const io::PropertyParser& properties, const char* key, const String& fileName) {
    ValueDomain domain;
    String text;
    // A missing key takes the NO_TYPE path, so it gets the same message as text without a type.
    ValueDomain::ParseResult result =
        properties.find(key, text) ? ValueDomain::parse(text, &domain) : ValueDomain::NO_TYPE;
    switch (result) {
    case ValueDomain::PARSED:
        return domain;
    case ValueDomain::NO_TYPE:
        throw Exception(Format("Failed to value domain type string from variable {0} in file {1}", key, fileName));
    case ValueDomain::UNKNOWN_TYPE:
        throw Exception(Format("Invalid value domain type string in variable {0} in file {1}", key, fileName));
    case ValueDomain::BAD_NUMBER:
        // BAD_NUMBER, and any result not named above, ends at the generic throw below.
        break;
    }
    throw Exception(Format("Failed to parse value domain {0} in file {1}", key, fileName));
}

void readVector(const io::PropertyParser& properties, const char* key, const String& fileName, float out[3]) {
    String text = valueOf(properties, key);
    const char* cursor = text.c_str();
    float v[3];
    // Reads into a temporary so out is untouched when the parse throws. Only three words are read;
    // anything after them is not looked at.
    if (!readNumbers(cursor, v, 3))
        throw Exception(Format("Failed to parse 3-vector {0} in file {1}", key, fileName));
    for (int i = 0; i < 3; ++i)
        out[i] = v[i];
}

template <int N>
int32_t readEnum(const io::PropertyParser& properties, const char* key, const char* const (&names)[N],
                 const char* typeName, const String& fileName) {
    String text = valueOf(properties, key);
    for (int i = 0; i < N; ++i) {
        // A match returns the name's position; no match throws with the text found.
        if (text == names[i])
            return i;
    }
    throw Exception(Format(String("Failed to read ") + typeName + " {0} from {1}", text, fileName));
}

// Not in use when it is the constant 0.
bool isZeroConstant(const ValueDomain& domain) {
    // Any other type counts as in use, even one whose values are all zero.
    return domain.type == ValueDomain::CONSTANT && domain.parameters[0] == 0.0f;
}

bool isSquare(int32_t n) {
    if (n < 0)
        return false;
    // Rounding the square root absorbs floating-point error, and the product is taken in 64 bits
    // since squaring the root of a large int32 can exceed int32. Example: 15 gives sqrt 3.87, root
    // 4, 16 != 15, false; 16 gives 4 * 4 = 16, true; 0 and 1 pass.
    int32_t root = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(n))));
    return static_cast<int64_t>(root) * root == n;
}

} // namespace

void ParticleSystem::Description::read(const io::PropertyParser& p, const String& file) {
    // Keys are read in this order and the first failure throws, leaving the description partly
    // filled; validate runs only after every key was read.
    systemMaxEmissions = p.getInteger("systemmaxemissions");
    systemRate = readDomain(p, "systemrate", file);
    systemStopTime = readDomain(p, "systemstoptime", file);
    systemLifetime = readDomain(p, "systemlifetime", file);
    emissionMaxParticles = p.getInteger("emissionmaxparticles");
    emissionRate = readDomain(p, "emissionrate", file);
    emissionStopTime = readDomain(p, "emissionstoptime", file);
    emissionLifetime = readDomain(p, "emissionlifetime", file);
    emissionPosition = readDomain(p, "emissionposition", file);
    particleLifetime = readDomain(p, "particlelifetime", file);
    particleStartVelocity = readDomain(p, "particlestartvelocity", file);
    particleStartPosition = readDomain(p, "particlestartposition", file);
    particleStartSize = readDomain(p, "particlestartsize", file);
    particleEndSize = readDomain(p, "particleendsize", file);
    particleStartAlpha = readDomain(p, "particlestartalpha", file);
    particleEndAlpha = readDomain(p, "particleendalpha", file);
    particleStartColor = readDomain(p, "particlestartcolor", file);
    particleEndColor = readDomain(p, "particleendcolor", file);
    spriteElasticity = readDomain(p, "particlespriteelasticity", file);
    spriteRotation = readDomain(p, "particlespriterotation", file);
    spriteStartRotationSpeed = readDomain(p, "particlespritestartrotationspeed", file);
    spriteEndRotationSpeed = readDomain(p, "particlespriteendrotationspeed", file);
    gravity = p.getNumber("gravity");
    readVector(p, "wind", file, wind);
    textureFrameRate = p.getNumber("textureframerate");
    textureFrames = p.getInteger("textureframes");
    textureName = valueOf(p, "texturename");
    shaderName = valueOf(p, "shadername");
    textureAnimation = readEnum(p, "textureanimation", ANIMATION_NAMES, "AnimationType", file);
    textureView = readEnum(p, "textureview", VIEW_NAMES, "ViewType", file);
    emissionLimitKill = readEnum(p, "emissionlimitkill", KILL_NAMES, "KillType", file);
    systemLimitKill = readEnum(p, "systemlimitkill", KILL_NAMES, "KillType", file);
    particleUpdateAlways = p.getBoolean("particleupdatealways");
    // find comes first, so an absent key yields false instead of reaching getBoolean.
    String aligned;
    particleAlignedToUserNormal =
        p.find("particlealignedtousernormal", aligned) && p.getBoolean("particlealignedtousernormal");
    readVector(p, "particleusernormal", file, particleUserNormal);
    validate(file);
}

void ParticleSystem::Description::validate(const String& file) const {
    // Checks run in this order and only the first broken rule is reported.
    if (systemMaxEmissions < 1 || systemMaxEmissions > MAX_COUNT)
        throw Exception(Format("Invalid value in \"{0}\": SystemMaxEmissions={1} (out-of-range, max is {2})", file,
                               io::numberText(systemMaxEmissions), io::numberText(MAX_COUNT)));
    if (systemLimitKill < 0 || systemLimitKill >= KILL_COUNT)
        throw Exception(Format("Invalid value  in \"{0}\": systemLimitKill invalid", file));
    if (emissionMaxParticles < 1 || emissionMaxParticles > MAX_COUNT)
        throw Exception(Format("Invalid value in \"{0}\": MaxParticles={1} (out-of-range, max is {2})", file,
                               io::numberText(emissionMaxParticles), io::numberText(MAX_COUNT)));
    if (emissionLimitKill < 0 || emissionLimitKill >= KILL_COUNT)
        throw Exception(Format("Invalid value  in \"{0}\": emissionLimitKill invalid", file));
    // Rotation counts as in use unless both the rotation and the start rotation speed are constant
    // 0; the end speed is not considered.
    bool rotation = !(isZeroConstant(spriteRotation) && isZeroConstant(spriteStartRotationSpeed));
    bool elasticity = !isZeroConstant(spriteElasticity);
    if (rotation && elasticity)
        throw Exception(
            Format("Invalid combination in \"{0}\": Sprite rotation and elasticity are mutually exclusive", file));
    if (particleAlignedToUserNormal && elasticity)
        throw Exception(Format(
            "Invalid combination in \"{0}\": particleAlignedToUserNormal and elasticity are mutually exclusive", file));
    // Written as a negated range so NaN, which fails both comparisons, is rejected too.
    if (!(textureFrameRate >= 0.0f && textureFrameRate <= 100.0f))
        throw Exception(
            Format("Invalid value in \"{0}\": textureFrameRate={1} (out-of-range 0-100)", file, textureFrameRate));
    if (textureAnimation < 0 || textureAnimation >= ANIMATION_COUNT)
        throw Exception(Format("Invalid value  in \"{0}\": textureAnimation invalid", file));
    if (textureView < 0 || textureView >= VIEW_COUNT)
        throw Exception(Format("Invalid value  in \"{0}\": particleView invalid", file));
    if (!isSquare(textureFrames))
        throw Exception(Format("Invalid value in \"{0}\": TextureFrames={1} (not square of integer)", file,
                               io::numberText(textureFrames)));
}

void ParticleSystem::Description::load(io::InputStream& in, const String& fileName) {
    int length = in.available();
    // available() is taken as the whole length; a single read must return exactly that many bytes,
    // and a negative length throws before any read.
    std::vector<char> bytes(length > 0 ? static_cast<size_t>(length) : 0);
    if (length < 0 || in.read(bytes.data(), length) != length)
        throw io::IOException(Format("Failed to read particle system {0}", in.toString()));
    io::PropertyParser properties(String(bytes.data(), length), fileName);
    read(properties, fileName);
}

ParticleSystem::ParticleSystem(const lang::Ptr<Description>& description) : m_description(description) {}

ParticleSystem::ParticleSystem(ResourceManager& manager, const String& fileName, const String& textureDirectory,
                               const String& shaderDirectory)
    : m_description(new Description()) {
    Description& d = *m_description;
    {
        // The block closes the file before the texture and shader are loaded.
        io::FileInputStream in(fileName);
        d.load(in, fileName);
    }
    // Plain concatenation: the directory must end with its separator, as in "textures/" +
    // "smoke.png", to name the file.
    d.texture = manager.getTexture(textureDirectory + d.textureName);
    d.shader = manager.getShader(shaderDirectory + d.shaderName, 0);
    // Without a shader the texture is still stored in the description, but bound to nothing.
    if (d.shader)
        d.shader->setTexture("BASEMAP", d.texture.get());
}

lang::Ptr<ParticleSystem> ParticleSystem::cloneSystem() const {
    // The private constructor shares m_description and starts with no particles; the Node helpers
    // copy transform, flags, index, name and cloned children.
    lang::Ptr<ParticleSystem> copy = new ParticleSystem(m_description);
    copyValuesTo(*copy);
    cloneChildrenInto(*copy);
    return copy;
}

// Forwarding to cloneSystem makes a parent's cloneChildrenInto copy this child as a
// ParticleSystem, not a plain Node.
lang::Ptr<Node> ParticleSystem::clone() const { return cloneSystem(); }

void ParticleSystem::render(gr::Context* context, Camera*, int priority) {
    const gr::Shader* shader = m_description->shader.get();
    // The camera is not used. Renderer types other than the two OpenGL ones pass these checks and
    // then do nothing; on OpenGL the message is printed on every call that gets this far.
    if (!shader || priority != shader->priority() || m_particles.empty())
        return;
    gr::RendererType type = context->rendererType();
    if (type == gr::RENDERER_GL1 || type == gr::RENDERER_GL2)
        lang::debugPrint("Particle systems used but ParticleSystem::render() not implemented on this platform!\n");
}

void ParticleSystem::getShaders(lang::Array<lang::Ptr<gr::Shader>>& shaders) {
    // Every clone reports the same shared shader object; shaders is not checked for one already
    // added.
    if (m_description->shader)
        shaders.add(m_description->shader);
}

} // namespace hgr
