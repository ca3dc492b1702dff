/*
 * Keeps the dotted launch trails and puff lists of two throws in six slots, with the current
 * throw's three starting at m_base. startNewTrajectory swaps which half is current and empties
 * only that half, so the previous throw's points are still drawn until the next swap. Script
 * numbers 1 to 3 reach a slot only through slotOf.
 */
#include "gamelayer/drawing/Trajectories.h"

#include "game/Anchor.h"
#include "game/Resources.h"
#include "gamelayer/drawing/GameView.h"
#include "lang/Throwable.h"

void Trajectories::startNewTrajectory() {
    m_base = m_base == 0 ? TRAILS : 0;
    for (int k = 0; k < TRAILS; ++k) {
        // Only the newly current half is emptied; the half that was current keeps its points.
        m_trails[m_base + k].clear();
        m_puffs[m_base + k].clear();
    }
}

int Trajectories::slotOf(const char* function, float number) const {
    // Truncated: 3.9 becomes 3 and is accepted, while 0.5 becomes 0 and throws.
    int k = GameView::truncate(number);
    if (k < 1 || k > TRAILS)
        throw lang::Exception(lang::Format("{0}: trail {1,d} is not one of 1 to 3", function, k));
    // With m_base at 3, trail 1 is slot 3 and trail 3 is slot 5.
    return m_base + k - 1;
}

void Trajectories::addToTrajectory(float trail, float x, float y) {
    m_trails[slotOf("addToTrajectory", trail)].add({x, y});
}

void Trajectories::addPuffToTrajectory(float list, float x, float y) {
    m_puffs[slotOf("addPuffToTrajectory", list)].add({x, y});
}

void Trajectories::clear() {
    for (int i = 0; i < SLOTS; ++i) {
        m_trails[i].clear();
        m_puffs[i].clear();
    }
}

void Trajectories::draw(gr::Context* context, game::Resources* resources) const {
    if (!resources)
        return;
    // Looked up on every draw; a name the registry lacks leaves a null entry, which is skipped
    // below.
    game::Sprite* dots[TRAILS] = {resources->getSprite("TRAIL_WHITE_1"), resources->getSprite("TRAIL_WHITE_2"),
                                  resources->getSprite("TRAIL_WHITE_3")};
    game::Sprite* puff = resources->getSprite("BIRD_SPECIAL");
    for (int slot = 0; slot < SLOTS; ++slot) {
        const lang::Array<Point>& trail = m_trails[slot];
        // Dots cycle through the three sprites by position in the trail, so the fourth point (i =
        // 3) uses TRAIL_WHITE_1 again.
        for (int i = 0; i < trail.size(); ++i)
            if (game::Sprite* dot = dots[i % TRAILS])
                dot->draw(context, trail[i].x, trail[i].y, game::VPIVOT, game::HPIVOT);
        // A missing puff sprite skips only the puffs; the trails of later slots are still drawn.
        if (!puff)
            continue;
        for (const Point& p : m_puffs[slot])
            puff->draw(context, p.x, p.y, game::VPIVOT, game::HPIVOT);
    }
}
