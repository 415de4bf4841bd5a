// The hammer obstacle against the real racer: its head is solid and shoves the racer aside.
#include "tests/support/play_scene.h"

#include "race/rotateHammer.h"
#include "scenes/content.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pw;
using pw::test::PlayScene;

// A head sweeping across where the racer stands pushes it away, on the ground and on a bridge: at no frame
// is the racer's middle inside the head, and the racer ends up elsewhere, having felt the contact.
TEST(Hammer, TheHeadShovesTheRacerItMeetsInsteadOfPassingThrough) {
    struct Case {
        float speed;
        bool onBridge;
    };
    for (Case c : {Case{90, false}, Case{-150, false}, Case{90, true}}) {
        const float speed = c.speed;
        PlayScene g;
        ASSERT_TRUE(g.lobbyReady);
        PlayerScript* r = g.racer();
        const Vec3 at = r->transform().position();
        if (c.onBridge) // laid planks under the racer, as the racer lays them
            for (int i = -3; i <= 3; ++i) {
                r->bonusPanel();
                Transform* plank = r->parentWoodPanel->child(r->parentWoodPanel->childCount() - 1);
                r->posBuildBridge->setPosition(at + Vec3(0, -0.04f, 0.5f * static_cast<float>(i)));
                r->buildBridge();
                ASSERT_EQ(plank->object().layer(), 9);
            }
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
        EXPECT_TRUE(touched) << speed << (c.onBridge ? " on a bridge" : "");
        EXPECT_GT(closest, 0.55f) << "the head went through the racer, at " << speed << " degrees a second";
        EXPECT_GT(glm::distance(r->transform().position(), at), 0.3f) << speed;
        EXPECT_NEAR(r->transform().position().y, at.y, 1e-3f) << "shoved along the ground, not up";
    }
}
