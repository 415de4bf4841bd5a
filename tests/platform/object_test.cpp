// When components wake, and the order their per-frame steps run in.

#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::WorldFixture;

namespace {

std::vector<std::string>* g_log = nullptr;

struct Waker : Component {
    explicit Waker(std::string l) : label(std::move(l)) {}
    std::string label;
    void awake() override { g_log->push_back(label + ".awake"); }
    void update() override { g_log->push_back(label + ".update"); }
};

// Hides an object above it while it wakes, as a panel that starts closed does.
struct HidesParent : Component {
    void awake() override {
        g_log->push_back("hider.awake");
        transform().parent()->object().setActive(false);
    }
};

struct LogScope {
    std::vector<std::string> log;
    LogScope() { g_log = &log; }
    ~LogScope() { g_log = nullptr; }
};

} // namespace

TEST(Wake, ComponentAddedDuringABuildToAnActiveObjectWakesWithTheBuild) {
    WorldFixture w;
    LogScope ls;
    Object& manager = w.create("manager");
    manager.addComponent<Waker>("first");
    {
        Engine::BuildScope build(w.engine);
        manager.addComponent<Waker>("added");
        EXPECT_EQ(ls.log, std::vector<std::string>{"first.awake"}); // held back until the build ends
    }
    EXPECT_EQ(ls.log, (std::vector<std::string>{"first.awake", "added.awake"}));
    w.step();
    EXPECT_EQ(ls.log.back(), "added.update");
}

TEST(Wake, AwakeThatHidesItsParentStopsTheLaterSiblings) {
    for (bool built : {false, true}) {
        WorldFixture w;
        LogScope ls;
        Object& panel = w.create("panel");
        panel.setActive(false);
        Object& a = w.create("a", panel);
        a.addComponent<HidesParent>();
        Object& b = w.create("b", panel);
        b.addComponent<Waker>("b");
        if (built) {
            Engine::BuildScope build(w.engine);
            panel.setActive(true);
        } else {
            panel.setActive(true);
        }
        EXPECT_FALSE(panel.activeSelf());
        EXPECT_EQ(ls.log, std::vector<std::string>{"hider.awake"}) << "built: " << built;
        panel.setActive(true); // shown for real: now b wakes
        EXPECT_EQ(ls.log.back(), "b.awake") << "built: " << built;
    }
}

TEST(Wake, UpdatesRunInWakeOrderTheSameEveryRun) {
    auto run = [] {
        WorldFixture w;
        LogScope ls;
        Object& hidden = w.create("hidden");
        hidden.setActive(false);
        hidden.addComponent<Waker>("early-but-hidden");
        w.create("b").addComponent<Waker>("b");
        {
            Engine::BuildScope build(w.engine);
            Object& root = w.create("root");
            root.addComponent<Waker>("root");
            w.create("leaf", root).addComponent<Waker>("leaf");
        }
        hidden.setActive(true);
        ls.log.clear();
        w.step();
        return ls.log;
    };
    const auto first = run();
    EXPECT_EQ(first, (std::vector<std::string>{"b.update", "root.update", "leaf.update", "early-but-hidden.update"}));
    EXPECT_EQ(run(), first);
}
