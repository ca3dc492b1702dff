// Particle system description files: read through the property parser into a
// description. Whatever the bytes, reading either throws one of the engine's
// exceptions or yields a description that passes its own validation and whose
// value domains are of known types.

#include "hgr/ParticleSystem.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Throwable.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkDomain(const hgr::ValueDomain& domain) {
    if (hgr::ValueDomain::parameterCount(domain.type) < 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    io::ByteArrayInputStream in(data, static_cast<int>(size));
    hgr::ParticleSystem::Description d;
    try {
        d.load(in, "fuzz.prt");
    } catch (const lang::Throwable&) {
        return 0;
    }
    try {
        d.validate("fuzz.prt");
    } catch (const lang::Throwable&) {
        __builtin_trap(); // read() validates; a description it returns must pass
    }
    for (const hgr::ValueDomain* domain : {&d.systemRate,
                                           &d.systemStopTime,
                                           &d.systemLifetime,
                                           &d.emissionRate,
                                           &d.emissionStopTime,
                                           &d.emissionLifetime,
                                           &d.emissionPosition,
                                           &d.particleLifetime,
                                           &d.particleStartVelocity,
                                           &d.particleStartPosition,
                                           &d.particleStartSize,
                                           &d.particleEndSize,
                                           &d.particleStartAlpha,
                                           &d.particleEndAlpha,
                                           &d.particleStartColor,
                                           &d.particleEndColor,
                                           &d.spriteElasticity,
                                           &d.spriteRotation,
                                           &d.spriteStartRotationSpeed,
                                           &d.spriteEndRotationSpeed})
        checkDomain(*domain);
    return 0;
}
