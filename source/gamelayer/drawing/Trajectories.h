// The launch trails: three dotted trails and three lists of puffs for the
// current throw, and the same for the throw before it, still drawn. The game
// pass draws them under the first bird or character. The script functions
// that reach them are listed in TrajectoriesBinding.
#pragma once

#include "lang/Array.h"

namespace game {
class Resources;
}
namespace gr {
class Context;
}

class Trajectories {
public:
    // Trails (and puff lists) per throw.
    static constexpr int TRAILS = 3;
    static constexpr int SLOTS = 2 * TRAILS;

    // Game pixels.
    struct Point {
        float x;
        float y;
    };

    // The other three trails and puff lists become the current ones, emptied.
    void startNewTrajectory();
    // trail and list are 1 to 3 (truncated); anything else throws Exception
    // naming the function and the number.
    void addToTrajectory(float trail, float x, float y);
    void addPuffToTrajectory(float list, float x, float y);
    // Empties all twelve lists (a new level).
    void clear();

    // Every trail with the sprites "TRAIL_WHITE_1", "_2", "_3" in turn, each
    // followed by its puffs as "BIRD_SPECIAL", under the context's current 2D
    // state. Names the registry does not hold draw nothing.
    void draw(gr::Context* context, game::Resources* resources) const;

    // 0 or TRAILS: where the current throw's lists start.
    int base() const { return m_base; }
    const lang::Array<Point>& trail(int slot) const { return m_trails[slot]; }
    const lang::Array<Point>& puffs(int slot) const { return m_puffs[slot]; }

private:
    lang::Array<Point> m_trails[SLOTS];
    lang::Array<Point> m_puffs[SLOTS];
    int m_base = 0;

    int slotOf(const char* function, float number) const;
};
