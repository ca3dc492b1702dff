// Particle system descriptions read from property sets: what a good file
// fills in, every message a bad one gets, and value domains with their
// parameter counts.
#include "hgr/ParticleSystem.h"
#include "hgr/ValueDomain.h"
#include "io/ByteArrayInputStream.h"
#include "io/PropertyParser.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

using hgr::ParticleSystem;
using hgr::ValueDomain;
using Description = ParticleSystem::Description;

// Used both as the parser's source name and as the name handed to Description::read, so every
// expected message below quotes it.
const char* const FILE_NAME = "sparks.prt";

// A complete, valid description; tests replace single keys.
const std::map<std::string, std::string> VALID = {
    {"SystemMaxEmissions", "4"},
    {"SystemRate", "CONSTANT 1"},
    {"SystemStopTime", "CONSTANT 0"},
    {"SystemLifetime", "RANGE 1 2"},
    {"EmissionMaxParticles", "100"},
    {"EmissionRate", "CONSTANT 20"},
    {"EmissionStopTime", "CONSTANT 0"},
    {"EmissionLifetime", "CONSTANT 3"},
    {"EmissionPosition", "BOX -1 -1 -1 1 1 1"},
    {"ParticleLifetime", "RANGE 0.5 1.5"},
    {"ParticleStartVelocity", "SPHERE 0 0 0 1 2"},
    {"ParticleStartPosition", "POINT 0 0 0"},
    {"ParticleStartSize", "CONSTANT 1"},
    {"ParticleEndSize", "CONSTANT 0.25"},
    {"ParticleStartAlpha", "CONSTANT 1"},
    {"ParticleEndAlpha", "CONSTANT 0"},
    {"ParticleStartColor", "POINT 1 1 1"},
    {"ParticleEndColor", "POINT 1 0.5 0"},
    {"ParticleSpriteElasticity", "CONSTANT 0"},
    {"ParticleSpriteRotation", "RANGE 0 6.28"},
    {"ParticleSpriteStartRotationSpeed", "CONSTANT 1"},
    {"ParticleSpriteEndRotationSpeed", "CONSTANT 0"},
    {"Gravity", "-9.8"},
    {"Wind", "0.5 0 -1e-1"},
    {"TextureFrameRate", "12"},
    {"TextureFrames", "16"},
    {"TextureName", "spark.png"},
    {"ShaderName", "particles-add"},
    {"TextureAnimation", "LIFE"},
    {"TextureView", "WORLDUP"},
    {"EmissionLimitKill", "OLDEST"},
    {"SystemLimitKill", "NONE"},
    {"ParticleUpdateAlways", "no"},
    {"ParticleUserNormal", "0 1 0"},
};

// The valid text with the given keys replaced; an empty value drops the key.
std::string text(const std::map<std::string, std::string>& changes = {}) {
    // Copy of the valid values; a change may replace a key or add one that VALID lacks, such as
    // ParticleAlignedToUserNormal.
    std::map<std::string, std::string> values = VALID;
    for (const auto& [key, value] : changes)
        values[key] = value;
    // The text opens with a line that is not a key, so each case also shows the parser accepts it.
    std::string out = "-- sparks\n";
    // std::map iterates in key order, so the keys come out sorted, not in the order VALID lists
    // them.
    for (const auto& [key, value] : values) {
        // A change with an empty value leaves the key out altogether, which is how the cases test
        // missing keys.
        if (!value.empty())
            out += key + " = " + value + "\n";
    }
    return out;
}

Description read(const std::string& source) {
    io::PropertyParser properties(lang::String(source.c_str()), FILE_NAME);
    Description d;
    // Description::read both reads and validates: the table at 234 gets combination and range
    // messages through this call.
    d.read(properties, FILE_NAME);
    return d;
}

// The message of the exception reading the text throws, or "" when it reads.
std::string failure(const std::string& source) {
    try {
        read(source);
    } catch (const lang::Throwable& e) {
        return e.getMessage().c_str();
    }
    return "";
}

TEST(DescriptionTest, AValidFileFillsEveryField) {
    // Dropping ParticleAlignedToUserNormal, a key VALID never has, shows a missing flag reads as
    // false at 225.
    Description d = read(text({{"ParticleAlignedToUserNormal", ""}}));
    EXPECT_EQ(d.systemMaxEmissions, 4);
    EXPECT_EQ(d.systemLifetime.type, ValueDomain::RANGE);
    // Index 1 of RANGE 1 2 is the upper bound, 2.
    EXPECT_EQ(d.systemLifetime.parameters[1], 2.0f);
    EXPECT_EQ(d.emissionMaxParticles, 100);
    EXPECT_EQ(d.emissionPosition.type, ValueDomain::BOX);
    // BOX takes six numbers; index 5 is the last one, 1.
    EXPECT_EQ(d.emissionPosition.parameters[5], 1.0f);
    EXPECT_EQ(d.particleStartVelocity.type, ValueDomain::SPHERE);
    EXPECT_EQ(d.particleEndColor.parameters[1], 0.5f);
    EXPECT_EQ(d.spriteRotation.parameters[1], 6.28f);
    EXPECT_EQ(d.gravity, -9.8f);
    EXPECT_EQ(d.wind[0], 0.5f);
    // The text -1e-1 must read as exactly the float -0.1f, so exponent notation is accepted.
    EXPECT_EQ(d.wind[2], -0.1f);
    EXPECT_EQ(d.textureFrameRate, 12.0f);
    EXPECT_EQ(d.textureFrames, 16);
    EXPECT_STREQ(d.textureName.c_str(), "spark.png");
    EXPECT_STREQ(d.shaderName.c_str(), "particles-add");
    EXPECT_EQ(d.textureAnimation, ParticleSystem::ANIMATION_LIFE);
    EXPECT_EQ(d.textureView, ParticleSystem::VIEW_WORLDUP);
    EXPECT_EQ(d.emissionLimitKill, ParticleSystem::KILL_OLDEST);
    EXPECT_EQ(d.systemLimitKill, ParticleSystem::KILL_NONE);
    EXPECT_FALSE(d.particleUpdateAlways);
    EXPECT_FALSE(d.particleAlignedToUserNormal);
    EXPECT_EQ(d.particleUserNormal[1], 1.0f);
}

struct Case {
    std::map<std::string, std::string> changes;
    std::string message; // "" when the description must read
};

TEST(DescriptionTest, ReadingAndValidationMessages) {
    // Every range and combination message embeds this prefix, naming the file in quotes.
    const std::string in = "in \"sparks.prt\": ";
    // The bounds pinned here: emissions accept 1 through 10922 inclusive and reject 0;
    // EmissionMaxParticles reports itself as MaxParticles; TextureFrames must be a perfect square
    // (1 and 16 read, 12 does not); the frame rate accepts 0 through 100 inclusive, so 100 reads
    // and 100.5 and -1 fail.
    const Case cases[] = {
        {{{"SystemMaxEmissions", "10922"}}, ""},
        {{{"SystemMaxEmissions", "10923"}},
         "Invalid value " + in + "SystemMaxEmissions=10923 (out-of-range, max is 10922)"},
        {{{"SystemMaxEmissions", "0"}}, "Invalid value " + in + "SystemMaxEmissions=0 (out-of-range, max is 10922)"},
        {{{"EmissionMaxParticles", "20000"}},
         "Invalid value " + in + "MaxParticles=20000 (out-of-range, max is 10922)"},
        {{{"TextureFrames", "12"}}, "Invalid value " + in + "TextureFrames=12 (not square of integer)"},
        {{{"TextureFrames", "1"}}, ""},
        {{{"TextureFrameRate", "100"}}, ""},
        {{{"TextureFrameRate", "100.5"}}, "Invalid value " + in + "textureFrameRate=100.5 (out-of-range 0-100)"},
        {{{"TextureFrameRate", "-1"}}, "Invalid value " + in + "textureFrameRate=-1 (out-of-range 0-100)"},
        // Rotation off (constant 0 angle and start speed) leaves elasticity free.
        {{{"ParticleSpriteRotation", "CONSTANT 0"},
          {"ParticleSpriteStartRotationSpeed", "CONSTANT 0"},
          {"ParticleSpriteElasticity", "RANGE 0 1"}},
         ""},
        {{{"ParticleSpriteRotation", "CONSTANT 0"}, {"ParticleSpriteElasticity", "RANGE 0 1"}},
         "Invalid combination " + in + "Sprite rotation and elasticity are mutually exclusive"},
        {{{"ParticleSpriteRotation", "CONSTANT 0"},
          {"ParticleSpriteStartRotationSpeed", "CONSTANT 0"},
          {"ParticleSpriteElasticity", "CONSTANT 0.5"},
          {"ParticleAlignedToUserNormal", "yes"}},
         "Invalid combination " + in + "particleAlignedToUserNormal and elasticity are mutually exclusive"},
        {{{"EmissionPosition", "BOX 0 0 0"}}, "Failed to parse value domain emissionposition in file sparks.prt"},
        {{{"EmissionPosition", "BOX 0 0 0 1 1 x"}}, "Failed to parse value domain emissionposition in file sparks.prt"},
        {{{"EmissionPosition", "CUBE 0 0 0 1 1 1"}},
         "Invalid value domain type string in variable emissionposition in file sparks.prt"},
        {{{"EmissionPosition", "box 0 0 0 1 1 1"}},
         "Invalid value domain type string in variable emissionposition in file sparks.prt"},
        {{{"EmissionPosition", ""}},
         "Failed to value domain type string from variable emissionposition in file sparks.prt"},
        {{{"Wind", "0 1"}}, "Failed to parse 3-vector wind in file sparks.prt"},
        {{{"ParticleUserNormal", "0 1 up"}}, "Failed to parse 3-vector particleusernormal in file sparks.prt"},
        {{{"TextureAnimation", "SOMETIMES"}}, "Failed to read AnimationType SOMETIMES from sparks.prt"},
        {{{"TextureView", "SIDEWAYS"}}, "Failed to read ViewType SIDEWAYS from sparks.prt"},
        {{{"SystemLimitKill", "YOUNGEST"}}, "Failed to read KillType YOUNGEST from sparks.prt"},
        {{{"SystemMaxEmissions", ""}}, "Failed to parse number, no key systemmaxemissions in \"sparks.prt\""},
        {{{"ParticleUpdateAlways", "maybe"}}, "Failed to parse boolean maybe from \"sparks.prt\""},
    };
    for (const Case& c : cases) {
        // The trace names only the first change in key order, which is enough to tell the cases
        // apart.
        SCOPED_TRACE(c.changes.begin()->first + " = " + c.changes.begin()->second);
        EXPECT_EQ(failure(text(c.changes)), c.message);
    }
}

// Kinds and view types that reading cannot produce, set by hand.
TEST(DescriptionTest, ValidationNamesEachInvalidEnumeration) {
    struct EnumCase {
        // Pointer to an int32_t member, so one loop can corrupt each enumeration field in turn.
        int32_t Description::*field;
        std::string message;
    };
    const EnumCase cases[] = {
        {&Description::systemLimitKill, "Invalid value  in \"x.prt\": systemLimitKill invalid"},
        {&Description::emissionLimitKill, "Invalid value  in \"x.prt\": emissionLimitKill invalid"},
        {&Description::textureAnimation, "Invalid value  in \"x.prt\": textureAnimation invalid"},
        {&Description::textureView, "Invalid value  in \"x.prt\": particleView invalid"},
    };
    for (const EnumCase& c : cases) {
        // Reads a fresh valid description each pass so exactly one field is out of range when
        // validate runs.
        Description d = read(text());
        // 7 is a value reading never yields for these fields, so only validate can catch it; the
        // textureView field is reported under the name particleView.
        d.*c.field = 7;
        try {
            d.validate("x.prt");
            ADD_FAILURE() << c.message << " was not thrown";
        } catch (const lang::Exception& e) {
            EXPECT_EQ(std::string(e.getMessage().c_str()), c.message);
        }
    }
}

// A stream that says it holds more than it gives.
class ShortStream : public io::InputStream {
public:
    int read(void* buffer, int n) override {
        // Hands back at most 3 bytes of 'a' per call, while available claims 10.
        int given = n < 3 ? n : 3;
        std::memset(buffer, 'a', static_cast<size_t>(given));
        return given;
    }
    bool seek(int, int) override { return false; }
    int available() override { return 10; }
    lang::String toString() override { return "short.prt"; }
};

TEST(DescriptionTest, AShortReadIsAnIOException) {
    ShortStream in;
    Description d;
    try {
        // load must turn a read that gives fewer bytes than available into an IOException naming
        // the stream.
        d.load(in, "short.prt");
        FAIL() << "no exception";
    } catch (const lang::IOException& e) {
        EXPECT_STREQ(e.getMessage().c_str(), "Failed to read particle system short.prt");
    }
}

TEST(DescriptionTest, LoadReadsTheWholeStream) {
    std::string source = text();
    // A stream whose available count matches what it gives, so load takes the whole text and
    // parses it; textureFrames of 16 proves the keys were read.
    io::ByteArrayInputStream in(source.data(), static_cast<int>(source.size()));
    Description d;
    d.load(in, FILE_NAME);
    EXPECT_EQ(d.textureFrames, 16);
}

TEST(ValueDomainTest, EachTypeTakesItsCountOfNumbers) {
    // Listed in enum order, so each name's parsed type must equal its position, counted by
    // expectedType from 0.
    const std::pair<const char*, int> types[] = {
        {"NONE", 0},      {"CONSTANT", 1}, {"RANGE", 2},  {"POINT", 3},        {"SPHERE", 5},      {"LINE", 6},
        {"BOX", 6},       {"CYLINDER", 8}, {"DISK", 8},   {"RECTANGLE", 9},    {"TRIANGLE", 9},    {"POINT_2D", 2},
        {"CIRCLE_2D", 4}, {"LINE_2D", 4},  {"BOX_2D", 4}, {"RECTANGLE_2D", 6}, {"TRIANGLE_2D", 6},
    };
    int expectedType = 0;
    for (const auto& [name, count] : types) {
        SCOPED_TRACE(name);
        std::string full = name;
        // Builds the numbers 10, 20, ... up to count times 10; RANGE becomes RANGE 10 20.
        for (int i = 1; i <= count; ++i)
            full += " " + std::to_string(i * 10);
        ValueDomain d;
        ASSERT_EQ(ValueDomain::parse(full.c_str(), &d), ValueDomain::PARSED);
        EXPECT_EQ(d.type, expectedType++);
        EXPECT_EQ(ValueDomain::parameterCount(d.type), count);
        if (count > 0) {
            // The last parameter must be count times 10, so BOX's sixth is 60, which shows all
            // numbers landed in order.
            EXPECT_EQ(d.parameters[count - 1], count * 10.0f);
            // Cuts the last number, turning RANGE 10 20 into RANGE 10, which must fail as
            // BAD_NUMBER rather than leave a parameter unset.
            std::string shortOne = full.substr(0, full.rfind(' '));
            EXPECT_EQ(ValueDomain::parse(shortOne.c_str(), &d), ValueDomain::BAD_NUMBER);
        }
    }
    ValueDomain d;
    // Whitespace only yields NO_TYPE, kept apart from a known type with bad numbers.
    EXPECT_EQ(ValueDomain::parse("   ", &d), ValueDomain::NO_TYPE);
    // An exponent without digits and a bare dot are not numbers.
    EXPECT_EQ(ValueDomain::parse("CONSTANT 1.5e", &d), ValueDomain::BAD_NUMBER);
    EXPECT_EQ(ValueDomain::parse("CONSTANT .", &d), ValueDomain::BAD_NUMBER);
    // Tabs and runs of spaces separate fields, and a leading dot, a plus sign and an upper-case E
    // are all accepted: -.5 reads as -0.5 and +2E1 as 20.
    EXPECT_EQ(ValueDomain::parse("\tRANGE\t-.5  +2E1 ", &d), ValueDomain::PARSED);
    EXPECT_EQ(d.parameters[0], -0.5f);
    EXPECT_EQ(d.parameters[1], 20.0f);
}

} // namespace
