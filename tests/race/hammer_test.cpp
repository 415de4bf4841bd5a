// The hammer obstacle against the real racer: its head is solid and shoves the racer aside.
#include "tests/support/play_scene.h"

#include "content/content.h"
#include "race/rotateHammer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pw;
using pw::test::PlayScene;

// A head sweeping across where the racer stands pushes it away: at no frame is the racer's middle inside
// the head, and the racer ends up elsewhere, having felt the contact.
TEST(Hammer, TheHeadShovesTheRacerItMeetsInsteadOfPassingThrough) {
    for (float speed : {90.0f, -150.0f}) {
        PlayScene g;
        ASSERT_TRUE(g.lobbyReady);
        PlayerScript* r = g.racer();
        const Vec3 at = r->transform().position();
        level::Hammer h;
        h.pivot = at - Vec3(2.5f, 0, 0);
        h.armLength = 2.5f;
        h.degreesPerSecond = speed;
        h.startAngle = speed > 0 ? -70.0f : 70.0f;
        Object& holder = g.w.create("Hammers");
        content::buildHammer(holder, h);
        Transform* head = holder.transform().find("HammerHead");
        ASSERT_NE(head, nullptr);
        bool touched = false;
        float closest = 1e9f;
        for (int f = 0; f < 120; ++f) {
            g.w.step();
            touched = touched || r->isCollisionBoxEnemy;
            const Vec3 d = r->transform().position() - head->position();
            closest = std::min(closest, std::hypot(d.x, d.z));
        }
        EXPECT_TRUE(touched) << speed;
        EXPECT_GT(closest, 0.55f) << "the head went through the racer, at " << speed << " degrees a second";
        EXPECT_GT(glm::distance(r->transform().position(), at), 0.3f) << speed;
        EXPECT_NEAR(r->transform().position().y, at.y, 1e-3f) << "shoved along the ground, not up";
    }
}
