// The routine wait lives beside the system's process wait (<sys/wait.h> declares a global wait()).

#include <sys/wait.h>

#include "platform/core/routine.h"
#include "tests/support/world_fixture.h"

#include <gtest/gtest.h>

using namespace pw;
using pw::test::WorldFixture;

namespace {
struct Ticker : Component {
    int ticks = 0;
    Routine run() {
        co_await waitSeconds(0);
        ++ticks;
        co_await waitSeconds(0.1f);
        ++ticks;
    }
    void start() override { startRoutine(run()); }
};
} // namespace

TEST(RoutineWait, WaitSecondsCompilesBesideSysWait) {
    WorldFixture w;
    auto& t = w.create("t").addComponent<Ticker>();
    w.step(2);
    EXPECT_EQ(t.ticks, 1);
    w.stepSeconds(0.2f);
    EXPECT_EQ(t.ticks, 2);
}
