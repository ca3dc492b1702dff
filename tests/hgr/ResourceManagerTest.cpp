// The resource manager: texture caching and name resolution, particle
// systems loaded once and handed out as clones, the process-wide holder, and
// what drawing a particle system does on the OpenGL renderers.
#include "support/hgr/HgrTestSupport.h"

#include "hgr/DefaultResourceManager.h"
#include "hgr/ParticleSystem.h"
#include "hgr/ResourceManager.h"

#include <gtest/gtest.h>

namespace {

using gr_test::RecordingContext;
using hgr::DefaultResourceManager;
using hgr::ParticleSystem;

// A full particle description with one texture frame, naming spark.png and the particles shader;
// the manager puts the texture folder passed to getParticleSystem in front of the name, so
// "textures/" gives "textures/spark.png".
const char* const SPARKS = R"(-- sparks
SystemMaxEmissions = 1
SystemRate = CONSTANT 1
SystemStopTime = CONSTANT 0
SystemLifetime = CONSTANT 0
EmissionMaxParticles = 64
EmissionRate = CONSTANT 10
EmissionStopTime = CONSTANT 0
EmissionLifetime = CONSTANT 0
EmissionPosition = POINT 0 0 0
ParticleLifetime = CONSTANT 1
ParticleStartVelocity = POINT 0 1 0
ParticleStartPosition = POINT 0 0 0
ParticleStartSize = CONSTANT 1
ParticleEndSize = CONSTANT 0
ParticleStartAlpha = CONSTANT 1
ParticleEndAlpha = CONSTANT 0
ParticleStartColor = POINT 1 1 1
ParticleEndColor = POINT 1 1 1
ParticleSpriteElasticity = CONSTANT 0
ParticleSpriteRotation = CONSTANT 0
ParticleSpriteStartRotationSpeed = CONSTANT 0
ParticleSpriteEndRotationSpeed = CONSTANT 0
Gravity = 0
Wind = 0 0 0
TextureFrameRate = 0
TextureFrames = 1
TextureName = spark.png
ShaderName = particles
TextureAnimation = LOOP
TextureView = CAMERAUP
EmissionLimitKill = NONE
SystemLimitKill = NONE
ParticleUpdateAlways = false
ParticleUserNormal = 0 0 1
)";

// The exact debug text render() writes when a system with live particles is drawn at the matching
// priority; tests compare it byte for byte, trailing newline included.
const char* const NOT_IMPLEMENTED =
    "Particle systems used but ParticleSystem::render() not implemented on this platform!\n";

// Each test gets a fresh recording context reporting GL2 at 320 x 200, a manager bound to it, and
// a temporary folder. context is declared before manager, so it is built first and its pointer is
// valid when the manager is made.
class ResourceManagerTest : public ::testing::Test {
protected:
    lang::Ptr<RecordingContext> context = new RecordingContext(gr::RENDERER_GL2, 320, 200);
    lang::Ptr<DefaultResourceManager> manager = new DefaultResourceManager(context.get());
    hgr_test::TempDir dir;
};

// The second request is served from the manager's cache: same object, and the context counts a
// single load.
TEST_F(ResourceManagerTest, ATextureIsLoadedOnceAndShared) {
    lang::Ptr<gr::Texture> a = manager->getTexture("wood.png");
    lang::Ptr<gr::Texture> b = manager->getTexture("wood.png");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(context->textureLoads["wood.png"], 1);
}

// A name marked missing makes the context fail the load; the manager passes the IOException on and
// stores nothing, so once the mark is cleared the same name loads again and the count reaches 2.
TEST_F(ResourceManagerTest, AFailedLoadCachesNothing) {
    context->missing.insert("gone.png");
    EXPECT_THROW(manager->getTexture("gone.png"), lang::IOException);
    EXPECT_EQ(manager->cachedTextureCount(), 0);
    context->missing.clear();
    EXPECT_TRUE(manager->getTexture("gone.png"));
    EXPECT_EQ(context->textureLoads["gone.png"], 2);
}

// The override replaces the last four characters only when a name is longer than four: "a.tga" and
// "tree.dds" change, while "b.tg" (exactly four) and "" come back as given.
TEST_F(ResourceManagerTest, TheExtensionOverrideReplacesTheLastFourCharactersOfLongerNames) {
    manager->setTextureExtension(".png");
    const std::pair<const char*, const char*> names[] = {
        {"a.tga", "a.png"}, {"b.tg", "b.tg"}, {"tree.dds", "tree.png"}, {"", ""}};
    for (const auto& [given, loaded] : names) {
        SCOPED_TRACE(given);
        EXPECT_STREQ(manager->resolveTextureName(given).c_str(), loaded);
    }
    // getTexture resolves the name before loading, so the context sees "a.png", not "a.tga".
    manager->getTexture("a.tga");
    EXPECT_EQ(context->textureLoads["a.png"], 1);
    // An empty extension switches the override off again.
    manager->setTextureExtension("");
    EXPECT_STREQ(manager->resolveTextureName("a.tga").c_str(), "a.tga");
}

// The recording context throws GraphicsException for cube textures, and the manager lets it
// through.
TEST_F(ResourceManagerTest, CubeTexturesFailAsTheContextSays) {
    EXPECT_THROW(manager->getCubeTexture("sky.dds"), lang::GraphicsException);
}

TEST_F(ResourceManagerTest, AParticleSystemIsReadOnceAndEveryRequestGetsAClone) {
    std::string file = dir.write("sparks.prt", SPARKS);
    lang::Ptr<ParticleSystem> first = manager->getParticleSystem(file.c_str(), "textures/", "shaders/");
    // The file is no longer needed: the cached description serves.
    std::remove(file.c_str());
    lang::Ptr<ParticleSystem> second = manager->getParticleSystem(file.c_str(), "textures/", "shaders/");
    ASSERT_TRUE(first && second);
    // Each request returns a distinct object, but both share one description object, so only one
    // copy of the parsed file exists.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(&first->description(), &second->description());
    EXPECT_EQ(manager->cachedParticleSystemCount(), 1);
    // The texture is loaded once, under the texture folder given, even though two systems were
    // handed out.
    EXPECT_EQ(context->textureLoads["textures/spark.png"], 1);

    const ParticleSystem::Description& d = first->description();
    ASSERT_TRUE(d.shader && d.texture);
    // The description's shader has its BASEMAP slot bound to the description's own texture.
    EXPECT_EQ(d.shader->getTexture("BASEMAP"), d.texture.get());
    lang::Array<lang::Ptr<gr::Shader>> shaders;
    first->getShaders(shaders);
    ASSERT_EQ(shaders.size(), 1);
    EXPECT_EQ(shaders[0].get(), d.shader.get());
}

// Neither a bad description nor a missing file leaves a cached system behind, and the test expects
// no texture load to be recorded for either.
TEST_F(ResourceManagerTest, AParticleSystemThatFailsIsNotCached) {
    std::string text = SPARKS;
    // 17 is the length of "TextureFrames = 1", so only that setting changes, to three frames.
    text.replace(text.find("TextureFrames = 1"), 17, "TextureFrames = 3");
    std::string file = dir.write("bad.prt", text);
    EXPECT_THROW(manager->getParticleSystem(file.c_str(), "", ""), lang::Exception);
    EXPECT_THROW(manager->getParticleSystem(dir.file("missing.prt").c_str(), "", ""), lang::IOException);
    EXPECT_EQ(manager->cachedParticleSystemCount(), 0);
    EXPECT_TRUE(context->textureLoads.empty());
}

// render writes its message only when a particle is alive and the priority passed equals the
// context's shader priority, here set to 2; the fixed-function GL1 context gives the same message
// at priority 2.
TEST_F(ResourceManagerTest, RenderOnlySaysItCannotDrawWhenParticlesLiveAtTheShadersPriority) {
    context->shaderPriority = 2;
    std::string file = dir.write("sparks.prt", SPARKS);
    lang::Ptr<ParticleSystem> system = manager->getParticleSystem(file.c_str(), "", "");
    hgr_test::DebugCapture debug;
    system->render(context.get(), nullptr, 2);
    EXPECT_EQ(debug.text, "") << "no particle alive";
    // One default particle is enough to count as alive.
    system->particles().add(ParticleSystem::Particle());
    system->render(context.get(), nullptr, 1);
    EXPECT_EQ(debug.text, "") << "another priority";
    system->render(context.get(), nullptr, 2);
    EXPECT_EQ(debug.text, NOT_IMPLEMENTED);

    lang::Ptr<RecordingContext> fixed = new RecordingContext(gr::RENDERER_GL1, 320, 200);
    // Cleared so that only the GL1 render's output is compared.
    debug.text.clear();
    system->render(fixed.get(), nullptr, 2);
    EXPECT_EQ(debug.text, NOT_IMPLEMENTED);
}

// With nothing installed, current(context) makes a default manager bound to that context, and
// later calls return it even with a null context. Installing replaces it; after uninstalling, a
// count of 1 shows only the fixture's pointer still holds the manager.
TEST_F(ResourceManagerTest, TheProcessWideManagerIsMadeOnFirstUseAndReplacedByInstalling) {
    hgr::ResourceManager::install(nullptr);
    EXPECT_EQ(hgr::ResourceManager::installed(), nullptr);
    hgr::ResourceManager* made = hgr::ResourceManager::current(context.get());
    ASSERT_NE(made, nullptr);
    // The cast relies on current() having made a DefaultResourceManager.
    EXPECT_EQ(static_cast<DefaultResourceManager*>(made)->context(), context.get());
    EXPECT_EQ(hgr::ResourceManager::current(nullptr), made);

    hgr::ResourceManager::install(manager.get());
    EXPECT_EQ(hgr::ResourceManager::current(context.get()), manager.get());
    hgr::ResourceManager::install(nullptr);
    EXPECT_EQ(hgr::ResourceManager::installed(), nullptr);
    EXPECT_EQ(manager->references(), 1);
}

} // namespace
