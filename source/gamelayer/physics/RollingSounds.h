// The three looping rolling sounds of circles, driven once per frame by the
// loudest rolling object of each material.
#pragma once

#include "lang/String.h"

class RollingSoundOutput;

class RollingSounds {
public:
    enum Kind { WOOD = 0, ROCK = 1, LIGHT = 2, KINDS = 3 };

    // The track the rolling sounds play on.
    static constexpr int TRACK = 2;

    RollingSounds();

    // Null means no audio: the volumes are still computed but nothing plays.
    void setOutput(RollingSoundOutput* output) { m_output = output; }
    RollingSoundOutput* output() const { return m_output; }

    // Volume of a rolling circle: radius × |angular velocity| / 400 × mass, at most 1.
    static float rollingVolume(float radius, float angularVelocity, float mass);

    // Wood, rock and light in that order: a positive volume starts the sound when
    // it is not playing or sets the volume of the kept handle; 0 stops it.
    void apply(const float volumes[KINDS]);
    void stopAll();

    // Level loading: the kept handles no longer name anything (-1, none).
    void forgetHandles() {
        for (int& handle : m_handles)
            handle = -1;
    }

    int handle(int kind) const { return m_handles[kind]; }

private:
    RollingSoundOutput* m_output;
    int m_handles[KINDS];
};
