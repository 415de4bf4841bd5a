// The physics layer adds static and kinematic proxies with one insertion and one search of each tree
// (addProxyWidened). The order Bullet finds pairs in is the order contacts are solved in, so that shortcut
// must leave the broadphase exactly as Bullet's own way does: a proxy created on its bare bounds, then
// given the bounds widened by the contact margin. Both are run side by side on the same boxes, and every
// part of the broadphase a later step reads is compared after each change.

#include "platform/physics/bullet_internal.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <sstream>

using namespace pw::physics_detail;

namespace {

// The tree breaks ties by node address, so each broadphase allocates from its own arena, in the order it
// asks: the two then order their nodes alike exactly when they ask alike.
struct Arena {
    std::vector<std::unique_ptr<char[]>> blocks;
    void* take(std::size_t size) {
        blocks.push_back(std::make_unique<char[]>(size + 16));
        return blocks.back().get() + (16 - reinterpret_cast<std::uintptr_t>(blocks.back().get()) % 16) % 16;
    }
};
Arena* current = nullptr;
void* arenaAlloc(size_t size, int) { return current->take(size); }
void arenaFree(void*) {}

// Pairs between two even-numbered boxes are ruled out, as the game rules out static against static.
struct EvenPairsOut : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        auto index = [](btBroadphaseProxy* p) {
            return static_cast<btCollisionObject*>(p->m_clientObject)->getUserIndex();
        };
        return index(a) % 2 != 0 || index(b) % 2 != 0;
    }
};

struct Side {
    Arena arena;
    std::optional<btDbvtBroadphase> bp;
    std::vector<btBroadphaseProxy*> proxies;
};

int indexOf(const btBroadphaseProxy* p) { return static_cast<btCollisionObject*>(p->m_clientObject)->getUserIndex(); }

void writeTree(std::ostream& out, const btDbvtNode* n) {
    if (!n) return void(out << "-");
    const btVector3 lo = n->volume.Mins(), hi = n->volume.Maxs();
    out << "[" << lo.x() << "," << lo.y() << "," << lo.z() << "," << hi.x() << "," << hi.y() << "," << hi.z();
    if (n->isleaf()) return void(out << " #" << indexOf(static_cast<btDbvtProxy*>(n->data)) << "]");
    writeTree(out, n->childs[0]);
    writeTree(out, n->childs[1]);
    out << "]";
}

// Everything of the broadphase that a later step or search reads.
std::string picture(const btDbvtBroadphase& bp) {
    std::ostringstream out;
    out.precision(9);
    writeTree(out, bp.m_sets[0].m_root);
    out << "\n";
    writeTree(out, bp.m_sets[1].m_root);
    out << "\npairs";
    const btBroadphasePairArray& pairs = bp.m_paircache->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
        out << " " << indexOf(pairs[i].m_pProxy0) << "-" << indexOf(pairs[i].m_pProxy1);
    out << "\nstages";
    for (int s = 0; s <= btDbvtBroadphase::STAGECOUNT; ++s) {
        out << " |";
        for (const btDbvtProxy* p = bp.m_stageRoots[s]; p; p = p->links[1])
            out << " " << indexOf(p) << "@" << p->m_aabbMin.x() << "," << p->m_aabbMax.z();
    }
    out << "\nnew " << bp.m_newpairs << " updates " << bp.m_updates_call << "/" << bp.m_updates_done << " cleanup "
        << bp.m_needcleanup << " stage " << bp.m_stageCurrent << " fixedleft " << bp.m_fixedleft << " cid " << bp.m_cid;
    return out.str();
}

TEST(PhysicsBroadphase, AddingAProxyInOneGoLeavesWhatBulletsOwnWayLeaves) {
    // Boxes crowded on a small patch (as planks lie on an island), so that each new one meets many.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(-6, 6), size(0.2f, 2.5f);
    constexpr int kBoxes = 240;
    btBoxShape shape(btVector3(1, 1, 1));
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::pair<btVector3, btVector3>> bounds;
    for (int i = 0; i < kBoxes; ++i) {
        objects.push_back(std::make_unique<btCollisionObject>());
        objects.back()->setCollisionShape(&shape);
        objects.back()->setUserIndex(i);
        const btVector3 c(at(rng), at(rng) * 0.2f, at(rng)), h(size(rng), size(rng) * 0.3f, size(rng));
        bounds.emplace_back(c - h, c + h);
    }
    const btScalar m = gContactBreakingThreshold;
    const btVector3 margin(m, m, m);
    EvenPairsOut filter;
    Side bullets, ours;
    ProxyScratch scratch;
    btAlignedAllocSetCustomAligned(arenaAlloc, arenaFree);
    for (Side* s : {&bullets, &ours}) {
        current = &s->arena;
        s->bp.emplace();
        s->bp->getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    }
    auto same = [&](const char* after, int i) {
        const std::string a = picture(*bullets.bp), b = picture(*ours.bp);
        EXPECT_EQ(a, b) << "after " << after << " " << i;
        return a == b;
    };
    std::uniform_int_distribution<int> any(0, kBoxes - 1);
    bool agree = true;
    for (int i = 0; i < kBoxes && agree; ++i) {
        const auto& [lo, hi] = bounds[static_cast<std::size_t>(i)];
        btCollisionObject& o = *objects[static_cast<std::size_t>(i)];
        current = &bullets.arena;
        btBroadphaseProxy* p = bullets.bp->createProxy(lo, hi, shape.getShapeType(), &o, -1, -1, nullptr);
        bullets.bp->setAabb(p, lo - margin, hi + margin, nullptr); // what the world's bounds refresh does
        bullets.proxies.push_back(p);
        current = &ours.arena;
        ours.proxies.push_back(addProxyWidened(*ours.bp, nullptr, o, lo, hi, margin, scratch));
        agree = same("adding", i);
        // Every so often a step (proxies move to the fixed tree, the trees are rebalanced, stale pairs are
        // cleaned up) and a few proxies move, so later additions meet both trees in every state.
        if (i % 16 == 15) {
            for (int k = 0; k < 3; ++k) {
                const std::size_t j = static_cast<std::size_t>(any(rng) % (i + 1));
                const btVector3 shift(at(rng) * 0.3f, 0, at(rng) * 0.3f);
                for (Side* s : {&bullets, &ours}) {
                    current = &s->arena;
                    s->bp->setAabb(s->proxies[j], bounds[j].first - margin + shift, bounds[j].second + margin + shift,
                                   nullptr);
                }
            }
            for (Side* s : {&bullets, &ours}) {
                current = &s->arena;
                s->bp->calculateOverlappingPairs(nullptr);
            }
            agree = agree && same("a step at", i);
        }
    }
    EXPECT_GT(bullets.bp->m_paircache->getNumOverlappingPairs(), kBoxes); // the boxes did meet, and often
    for (Side* s : {&bullets, &ours}) {
        current = &s->arena;
        s->bp.reset();
    }
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    current = nullptr;
}

} // namespace
