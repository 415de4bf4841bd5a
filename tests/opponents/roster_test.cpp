// The roster of a level: opponents of both kinds under their slots, the racer list, names from the name
// list (without repeats, and starting over when the list is shorter than the field) and flags.
#include "tests/opponents/opponent_scene.h"

#include "opponents/eventLoadAi.h"
#include "opponents/flag.h"
#include "opponents/selectNameAi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace pw;
using pw::test::OpponentScene;

namespace {

struct Roster {
    eventLoadAi* roster = nullptr;
    std::vector<Transform*> slots;
    std::vector<WaypointPath*> paths;
};

// A roster for `ids` with hidden slots and two authored paths, created as a level template creates it;
// with `names` the naming step runs too.
Roster buildRoster(OpponentScene& s, const std::vector<int>& ids, const char* names = nullptr,
                   const std::vector<speedAi>& speeds = {}) {
    Roster r;
    if (names) s.w.engine.resources().registerText("HumanName", names);
    Object& slotsObj = s.w.create("RosterSlots");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        Object& slot = s.w.create("Slot" + std::to_string(i), slotsObj);
        slot.transform().setPosition(Vec3(2.0f * static_cast<float>(i), 0, 0));
        slot.setActive(false);
        r.slots.push_back(&slot.transform());
    }
    for (int k = 0; k < 2; ++k) {
        auto& p = s.w.create("Path" + std::to_string(k)).addComponent<WaypointPath>();
        p.localPoints = {Vec3(10.0f * k, 0, 0), Vec3(10.0f * k, 0, 20)};
        r.paths.push_back(&p);
    }
    Object& holder = s.w.create("Roster");
    holder.setActive(false);
    r.roster = &holder.addComponent<eventLoadAi>();
    r.roster->parentAi = Ref<Transform>(slotsObj.transform());
    r.roster->arrIdAi = ids;
    r.roster->arrSpeedAi = speeds;
    for (auto* p : r.paths) r.roster->pathAi2.emplace_back(p);
    if (names) holder.addComponent<selectNameAi>().parentAi = Ref<Transform>(slotsObj.transform());
    holder.setActive(true);
    s.w.step();
    return r;
}

Object& opponentIn(Transform* slot) { return slot->child(0)->object(); }

std::string nameOf(Object& ai) {
    auto* a = ai.getComponent<aiScript>();
    return a->enabled() ? a->nameCharacter : ai.getComponent<aiScript2>()->nameCharacter;
}

} // namespace

TEST(Roster, EachSlotGetsTheKindItsEntryAsksForAndTheSplineKindItsPath) {
    OpponentScene s;
    Roster r = buildRoster(s, {1, 2, 1, 0});
    eventLoadAi& roster = *r.roster;
    ASSERT_EQ(roster.characterGame.size(), 5u);
    EXPECT_FALSE(roster.characterGame[0]) << "entry 0 is the standings' to fill";
    EXPECT_EQ(roster.indexAi, 4);
    EXPECT_EQ(roster.indexPath, 2);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        ASSERT_EQ(r.slots[i]->childCount(), 1);
        Object& ai = opponentIn(r.slots[i]);
        EXPECT_EQ(roster.characterGame[i + 1].get(), &ai.transform());
        const bool pathFinding = i == 0 || i == 2;
        EXPECT_EQ(ai.getComponent<aiScript>()->enabled(), pathFinding);
        EXPECT_EQ(ai.getComponent<aiScript2>()->enabled(), !pathFinding);
        EXPECT_EQ(ai.getComponent<SplineMover>()->enabled(), !pathFinding);
        EXPECT_FALSE(ai.getComponent<aiScript>()->isAiScipt) << "nobody starts before the lobby shows its slot";
    }
    auto* first = opponentIn(r.slots[1]).getComponent<aiScript2>();
    auto* second = opponentIn(r.slots[3]).getComponent<aiScript2>();
    EXPECT_EQ(first->idAi2, 0);
    EXPECT_EQ(second->idAi2, 1);
    EXPECT_EQ(opponentIn(r.slots[1]).getComponent<SplineMover>()->path(), r.paths[0]);
    EXPECT_EQ(opponentIn(r.slots[3]).getComponent<SplineMover>()->path(), r.paths[1]);
    EXPECT_EQ(roster.ai1.get(), &opponentIn(r.slots[2]));
    EXPECT_EQ(roster.ai2.get(), &opponentIn(r.slots[3]));
}

TEST(Roster, TheLevelsSpeedsGoToTheFieldDrawnAcrossTheSlots) {
    // Two racers as fast as the player and two slower on the ground, on both kinds: every pair the level
    // names is run by one opponent, on whichever kind its slot enables, and by the spline kind's mover
    // from the start. Over a few seeds the fast pair lands in different slots.
    const std::vector<speedAi> speeds{{6, 9}, {6, 9}, {4, 9}, {4, 9}};
    std::set<std::vector<int>> layouts;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        OpponentScene s;
        s.w.engine.random().seed(seed);
        Roster r = buildRoster(s, {1, 2, 1, 2}, nullptr, speeds);
        std::multiset<std::pair<int, int>> got;
        std::vector<int> layout;
        for (int i = 0; i < 4; ++i) {
            Object& ai = opponentIn(r.slots[i]);
            auto* pathFinding = ai.getComponent<aiScript>();
            auto* spline = ai.getComponent<aiScript2>();
            const opponentParts& kind = pathFinding->enabled() ? static_cast<opponentParts&>(*pathFinding) : *spline;
            got.insert({kind.speedNormal, kind.speedFast});
            layout.push_back(kind.speedNormal);
            if (!pathFinding->enabled())
                EXPECT_EQ(ai.getComponent<SplineMover>()->speed(), static_cast<float>(kind.speedNormal)) << i;
        }
        EXPECT_EQ(got, (std::multiset<std::pair<int, int>>{{6, 9}, {6, 9}, {4, 9}, {4, 9}}));
        layouts.insert(layout);
    }
    EXPECT_GT(layouts.size(), 1u) << "the fast slots are drawn per race";

    // A level that names no speeds keeps the template's.
    OpponentScene s;
    Roster r = buildRoster(s, {1});
    EXPECT_EQ(opponentIn(r.slots[0]).getComponent<aiScript>()->speedNormal, content::tuning().opponentSpeedNormal[0]);
}

TEST(Roster, AShownSlotStartsItsOpponentWhichDrawsAFlagAndASkin) {
    OpponentScene s;
    Roster r = buildRoster(s, {1, 1});
    // One by one, as the lobby reveals them: each flag takes the slot over just before its opponent starts.
    for (Transform* slot : r.slots) {
        slot->object().setActive(true);
        s.w.step();
    }
    for (Transform* slot : r.slots) {
        auto* ai = opponentIn(slot).getComponent<aiScript>();
        EXPECT_TRUE(ai->isAiScipt);
        EXPECT_GE(ai->idFlag, 0);
        EXPECT_LT(ai->idFlag, 3);
        // The flag is painted on the opponent's own flag object.
        auto* mesh = opponentIn(slot).getComponentInChildren<flag>()->object().getComponent<MeshRenderer>();
        EXPECT_EQ(mesh->material->texture("_MainTex"),
                  infoPlayer::listFlagTexture2d[static_cast<std::size_t>(ai->idFlag)]);
        EXPECT_EQ(ai->idPanel, 0) << "the scene's only plank skin";
        EXPECT_EQ(ai->destination(), s.finish->position());
    }
}

// The neutral flag marks a player whose country is unknown; an opponent always flies a country's flag.
TEST(Roster, AnOpponentNeverDrawsTheNeutralFlag) {
    OpponentScene s;
    infoPlayer::listStrFlag = {"default", "france", "japan"};
    Roster r = buildRoster(s, {1, 1});
    r.slots[0]->object().setActive(true);
    s.w.step();
    auto* painter = opponentIn(r.slots[0]).getComponentInChildren<flag>();
    ASSERT_NE(painter, nullptr);
    std::set<int> drawn;
    for (int i = 0; i < 60; ++i) {
        painter->setFlag(opponentIn(r.slots[0]));
        drawn.insert(opponentIn(r.slots[0]).getComponent<aiScript>()->idFlag);
    }
    EXPECT_EQ(drawn, (std::set<int>{1, 2}));
}

TEST(Names, TheListIsSplitAtEveryLineFeedAndNothingIsTrimmed) {
    using V = std::vector<std::string>;
    EXPECT_EQ(selectNameAi::splitNames("Ann\nBo\nCy"), (V{"Ann", "Bo", "Cy"}));
    EXPECT_EQ(selectNameAi::splitNames("Ann\n Bo \n"), (V{"Ann", " Bo ", ""}));
    EXPECT_EQ(selectNameAi::splitNames(""), (V{""}));
}

TEST(Names, AsManyNamesAsOpponentsGivesEveryNameOnce) {
    OpponentScene s;
    Roster r = buildRoster(s, {1, 2, 1, 2}, "Ann\nBo\nCy\nDee");
    std::multiset<std::string> given;
    for (Transform* slot : r.slots) {
        Object& ai = opponentIn(slot);
        given.insert(nameOf(ai));
        EXPECT_EQ(ai.getComponent<aiScript>()->txtName->text, nameOf(ai)) << "the label shows the name";
    }
    EXPECT_EQ(given, (std::multiset<std::string>{"Ann", "Bo", "Cy", "Dee"}));
}

// Drawing again on every repeat would never end with fewer names than opponents: the list starts over
// once every entry is out, so each name comes round once before any comes round twice.
TEST(Names, AShortListStartsOverOnceEveryNameIsOut) {
    OpponentScene s; // the engine's random source draws
    for (int count : {1, 2, 3}) {
        std::vector<int> taken;
        std::map<int, int> seen;
        for (int i = 0; i < 3 * count; ++i) {
            const int b = selectNameAi::drawName(count, taken);
            ASSERT_GE(b, 0);
            ASSERT_LT(b, count);
            taken.push_back(b);
            ++seen[b];
            for (auto& [name, n] : seen) EXPECT_LE(n, i / count + 1) << "a name came round twice too early";
        }
    }
    Roster r = buildRoster(s, {1, 1, 2, 1, 1}, "Ann\nBo");
    std::map<std::string, int> given;
    for (Transform* slot : r.slots) ++given[nameOf(opponentIn(slot))];
    EXPECT_EQ(given.size(), 2u);
    EXPECT_GE(given["Ann"], 2);
    EXPECT_GE(given["Bo"], 2);
}
