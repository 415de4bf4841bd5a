/*
 * Turns an Animator's parameters into a posed figure made of simple meshes. Each animate() reads
 * triggers and flags, picks one state by a fixed priority, and has buildPose() turn that state and
 * its timers into joint angles, eased from the angles shown before. The angles wait in lastJoints_
 * with partsStale_ set, and pose() runs buildParts() to chain them into part matrices when they
 * are asked for. phase_, runBlend_ and carryBlend_ carry on across state changes.
 */
#include "platform/render/character.h"

#include "platform/core/engine.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pw {
namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

Mat4 T(float x, float y, float z) { return glm::translate(Mat4(1.0f), Vec3(x, y, z)); }
Mat4 S(float x, float y, float z) { return glm::scale(Mat4(1.0f), Vec3(x, y, z)); }
Mat4 Rx(float deg) { return glm::rotate(Mat4(1.0f), deg * kDeg, Vec3(1, 0, 0)); }
Mat4 Ry(float deg) { return glm::rotate(Mat4(1.0f), deg * kDeg, Vec3(0, 1, 0)); }
Mat4 Rz(float deg) { return glm::rotate(Mat4(1.0f), deg * kDeg, Vec3(0, 0, 1)); }

// The joint angles of one moment. Every state computes a target; the model eases towards it so switching
// from running to a jump never snaps.
struct Joints {
    float legL = 0, legR = 0;     // swing about x; negative brings the foot forward
    float kneeL = 0, kneeR = 0;   // extra forward tuck of the lower leg, degrees
    float armL = 0, armR = 0;     // swing about x; negative brings the hand forward
    float raiseL = 6, raiseR = 6; // outwards from the side
    float lean = 0;               // torso forward
    float headTilt = 0, headNod = 0;
    float bob = 0;   // whole figure up
    float yaw = 0;   // whole figure about y
    float pitch = 0; // whole figure about the feet (negative falls backwards)
    float lift = 0;  // raises a lying figure so it rests on the ground
};

// Fills the result by position, so the order has to follow the declaration of Joints, and a field
// added there belongs here too.
Joints lerp(const Joints& a, const Joints& b, float k) {
    auto m = [k](float x, float y) { return x + (y - x) * k; };
    return {m(a.legL, b.legL), m(a.legR, b.legR),         m(a.kneeL, b.kneeL),     m(a.kneeR, b.kneeR),
            m(a.armL, b.armL), m(a.armR, b.armR),         m(a.raiseL, b.raiseL),   m(a.raiseR, b.raiseR),
            m(a.lean, b.lean), m(a.headTilt, b.headTilt), m(a.headNod, b.headNod), m(a.bob, b.bob),
            m(a.yaw, b.yaw),   m(a.pitch, b.pitch),       m(a.lift, b.lift)};
}

} // namespace

const char* characterStateName(CharacterState s) {
    switch (s) {
    case CharacterState::Idle: return "idle";
    case CharacterState::Run: return "run";
    case CharacterState::Jump: return "jump";
    case CharacterState::Fall: return "fall";
    case CharacterState::Carry: return "carry";
    case CharacterState::Climb: return "climb";
    case CharacterState::Cheer: return "cheer";
    case CharacterState::Shrug: return "shrug";
    case CharacterState::Dance: return "dance";
    case CharacterState::KnockedOut: return "knocked out";
    }
    return "?";
}

void CharacterModel::update() { animate(engine().time().deltaTime); }

// Copies the Animator's parameters into the members animate() chooses the state from. winning_ and
// knocked_ hold until another trigger clears them, while the plain flags follow the Animator on
// each call.
void CharacterModel::readAnimator(Animator& a, float dt) {
    // Triggers fired since the last frame take effect in the order they were fired, so "Win" then
    // "idle" in one frame ends standing.
    struct Fired {
        unsigned serial;
        int which;
    };
    std::array<Fired, 5> fired{};
    int n = 0;
    // This array and names run in parallel, and their index is the case number in the switch
    // below, so the three change together.
    unsigned* seen[] = {&seenIdle_, &seenReset_, &seenClimb_, &seenWin_, &seenDie_};
    const char* names[] = {"idle", "Reset", "climb", "Win", "Die"};
    for (int i = 0; i < 5; ++i) {
        unsigned s = a.triggerSerial(names[i]);
        // Serial 0 counts as not fired. Several firings of one trigger between two calls act as
        // one.
        if (s != 0 && s != *seen[i]) {
            *seen[i] = s;
            fired[n++] = {s, i};
        }
    }
    for (int i = 1; i < n; ++i) // a handful at most: insertion sort by serial
        for (int k = i; k > 0 && fired[k - 1].serial > fired[k].serial; --k) std::swap(fired[k - 1], fired[k]);
    for (int k = 0; k < n; ++k) {
        switch (fired[k].which) {
        case 0:
        case 1:
            winning_ = knocked_ = false;
            climbLeft_ = 0;
            break;
        // Leaves winning_ and knocked_ alone: animate() tests both first, so a climb fired during
        // either stays hidden while its time runs out.
        case 2: climbLeft_ = 1.0f; break;
        case 3:
            winning_ = true;
            knocked_ = false;
            break;
        case 4:
            knocked_ = true;
            winning_ = false;
            climbLeft_ = 0;
            break;
        }
    }
    running_ = a.getFloat("RunningSpeed") > 0.01f;
    jumping_ = a.getBool("InJump");
    carrying_ = a.getBool("HasPlanks");
    rank_ = a.getFloat("Rank");
    newGameWin_ = a.getBool("newGameWin");
    climbLeft_ = std::max(0.0f, climbLeft_ - dt);
}

void CharacterModel::animate(float dt) {
    if (dt < 0) dt = 0;
    Animator* a = animator.get();
    if (!a) {
        a = object().getComponentInParent<Animator>();
        if (a) animator = Ref<Animator>(a);
    }
    if (a) readAnimator(*a, dt);

    // Going down for a while during a jump means the racer missed: switch the tuck for a flail.
    const float y = transform().position().y;
    const float vy = (haveLastY_ && dt > 0) ? (y - lastY_) / dt : 0;
    lastY_ = y;
    haveLastY_ = true;
    // One frame slower than 4 units a second starts the count again from 0. At 60 frames a second,
    // dropping 0.08 a frame is 4.8 a second, and about 19 such frames pass the 0.3 s that turns
    // Jump into Fall.
    fallTime_ = (jumping_ && vy < -4.0f) ? fallTime_ + dt : 0;

    CharacterState next;
    // The order is the priority: a knocked-out racer stays down whatever else is set. rank_ is a
    // float, so 1.5 parts 1 (cheer) from 2 (shrug). Carry also covers standing with planks, since
    // running_ is tested after it.
    if (knocked_) next = CharacterState::KnockedOut;
    else if (winning_)
        next = newGameWin_ ? CharacterState::Dance : (rank_ >= 1.5f ? CharacterState::Shrug : CharacterState::Cheer);
    else if (climbLeft_ > 0) next = CharacterState::Climb;
    else if (jumping_) next = fallTime_ > 0.3f ? CharacterState::Fall : CharacterState::Jump;
    else if (carrying_) next = CharacterState::Carry;
    else if (running_) next = CharacterState::Run;
    else next = CharacterState::Idle;
    // Has to come before buildPose() overwrites lastJoints_. Those angles include any ease still
    // under way, so a state cut short moves on from the pose shown, without a jump.
    if (next != state_) {
        state_ = next;
        stateTime_ = 0;
        fromJoints_ = lastJoints_;
    }
    stateTime_ += dt;

    // Closes part of the gap each frame, about 0.13 of it at 60 frames a second. The cap matters
    // in long frames: dt 0.25 would give a factor of 2 and overshoot.
    runBlend_ += ((running_ ? 1.0f : 0.0f) - runBlend_) * std::min(1.0f, dt * 8);
    carryBlend_ += ((carrying_ ? 1.0f : 0.0f) - carryBlend_) * std::min(1.0f, dt * 10);
    phase_ += dt * (running_ ? 14.0f : 3.0f);
    // Keeps the float small enough to stay precise. 100 whole turns leave sin and cos unchanged,
    // and also the breathing in buildPose(), whose phase_ * 0.7 drops by 70 whole turns; a count
    // that isn't a multiple of 10 would make it skip.
    if (phase_ > 1000) phase_ -= 100 * 6.2831853f;
    buildPose();
}

// Works out the target angles for state_, then lays the carrying arms over them, eases and stores.
// Cases set only what differs from the defaults in Joints.
void CharacterModel::buildPose() {
    const float s = std::sin(phase_), c = std::cos(phase_), t = stateTime_;
    Joints j;
    j.bob = 0.012f * std::sin(phase_ * 0.7f); // breathing
    switch (state_) {
    case CharacterState::Idle: break;
    case CharacterState::Run:
    case CharacterState::Carry: {
        float r = runBlend_;
        j.legL = 42 * s * r;
        j.legR = -42 * s * r;
        // The left foot moves forward while c is negative, so the knee bends only on the forward
        // swing: at phase_ = pi the leg passes the vertical with the full 50 degrees.
        j.kneeL = std::max(0.0f, -c) * 50 * r;
        j.kneeR = std::max(0.0f, c) * 50 * r;
        j.armL = -38 * s * r;
        j.armR = 38 * s * r;
        j.lean = 12 * r;
        j.bob = 0.045f * std::fabs(s) * r + (1 - r) * j.bob;
        break;
    }
    case CharacterState::Jump:
        j.legL = -55;
        j.legR = -40;
        j.kneeL = 70;
        j.kneeR = 60;
        j.armL = -20;
        j.armR = -20;
        j.raiseL = j.raiseR = 55;
        j.lean = 8;
        break;
    case CharacterState::Fall:
        j.legL = 25 * std::sin(t * 18);
        j.legR = -25 * std::sin(t * 18);
        j.raiseL = 150 + 20 * std::sin(t * 22);
        j.raiseR = 150 - 20 * std::sin(t * 22);
        j.lean = -10;
        j.headNod = -15;
        break;
    case CharacterState::Climb: {
        // One wave drives both sides in turn: at k = 1 the left leg is raised to -35 with its knee
        // at 60 while the right hangs straight, and at k = -1 the reverse.
        float k = std::sin(t * 12);
        j.armL = -160 + 25 * k;
        j.armR = -160 - 25 * k;
        j.legL = -35 * std::max(0.0f, k);
        j.legR = -35 * std::max(0.0f, -k);
        j.kneeL = 60 * std::max(0.0f, k);
        j.kneeR = 60 * std::max(0.0f, -k);
        j.lean = 14;
        j.headNod = -20;
        break;
    }
    case CharacterState::Cheer: {
        float hop = std::fabs(std::sin(t * 7));
        j.bob = 0.14f * hop;
        j.raiseL = j.raiseR = 155 + 12 * std::sin(t * 14);
        j.legL = j.legR = -10 * hop;
        j.kneeL = j.kneeR = 20 * hop;
        j.headNod = -12;
        break;
    }
    case CharacterState::Shrug: {
        float k = 0.5f + 0.5f * std::sin(t * 3);
        j.raiseL = j.raiseR = 35 + 15 * k;
        j.armL = j.armR = -30;
        j.headTilt = 14 * std::sin(t * 1.5f);
        j.bob = 0.02f * k;
        j.lean = -4;
        break;
    }
    case CharacterState::Dance: {
        float k = std::sin(t * 8);
        j.yaw = 25 * std::sin(t * 4);
        j.raiseL = 90 + 70 * k;
        j.raiseR = 90 - 70 * k;
        j.legL = -15 * std::max(0.0f, k);
        j.legR = -15 * std::max(0.0f, -k);
        j.bob = 0.06f * std::fabs(k);
        j.headTilt = 10 * k;
        break;
    }
    case CharacterState::KnockedOut: {
        // Reaches 1 after 0.35 s and stays there, so the figure remains down. Squared in the
        // pitch, it makes the fall speed up: half-way in time only 22 of the 88 degrees are done.
        float k = std::min(1.0f, t / 0.35f);
        j.pitch = -88 * k * k;
        j.lift = 0.13f * k;
        j.raiseL = j.raiseR = 10 + 70 * k;
        j.legL = -10 * k;
        j.legR = 12 * k;
        j.headTilt = 20 * k;
        break;
    }
    }
    // Carrying holds both arms forward under the stack whatever the legs do.
    if (state_ != CharacterState::Climb && state_ != CharacterState::KnockedOut && state_ != CharacterState::Cheer &&
        state_ != CharacterState::Dance && state_ != CharacterState::Shrug) {
        // Weighted by carryBlend_ and not by the state, so a jump or fall with planks keeps the
        // hands forward too. At k = 0.5 an arm swung to 38 goes to -21.
        float k = carryBlend_;
        j.armL += (-80 - j.armL) * k;
        j.armR += (-80 - j.armR) * k;
        j.raiseL += (8 - j.raiseL) * k;
        j.raiseR += (8 - j.raiseR) * k;
    }

    // The header holds the angles as 16 plain floats, as Joints is declared only here. Joints has
    // 15, so one more fits and a second stops the build.
    static_assert(sizeof(Joints) <= sizeof(lastJoints_));
    if (havePose_ && stateTime_ < 0.2f) {
        Joints from;
        std::memcpy(static_cast<void*>(&from), fromJoints_.data(), sizeof(Joints));
        // The curve below starts and ends gently: 0.02 s in, k = 0.1 gives 0.028 of the way, and
        // at 0.1 s it is half.
        float k = stateTime_ / 0.2f;
        j = lerp(from, j, k * k * (3 - 2 * k));
    }
    std::memcpy(lastJoints_.data(), &j, sizeof(Joints));
    havePose_ = true;
    partsStale_ = true;
}

// Hands out the same object each time; its contents change at the first call after an animate().
// Before any animate() its count is 0.
const CharacterPose& CharacterModel::pose() const noexcept {
    if (partsStale_) buildParts();
    return pose_;
}

// Reads look as it is now, so a hat or colour changed after the parts were placed shows once
// another animate() has marked them stale.
void CharacterModel::buildParts() const {
    partsStale_ = false;
    Joints j;
    std::memcpy(static_cast<void*>(&j), lastJoints_.data(), sizeof(Joints));
    const CharacterLook& L = look;
    int n = 0;
    // Once kMaxCharacterParts are placed, further ones are dropped, so the order of the calls
    // decides which stay.
    auto add = [&](MeshKind m, const Mat4& local, const Vec3& col) {
        if (n < kMaxCharacterParts) pose_.parts[n++] = {m, local, col};
    };
    const Vec3 dark(0.12f, 0.1f, 0.1f);
    const float hipY = 0.42f;
    const Mat4 root = T(0, j.bob + j.lift, 0) * Ry(j.yaw) * Rx(j.pitch);
    const Mat4 hips = root * T(0, hipY, 0);
    // legs hang from the hips; the lower half tucks by rotating about the knee
    for (int side = 0; side < 2; ++side) {
        float x = side == 0 ? -0.085f : 0.085f;
        float swing = side == 0 ? j.legL : j.legR;
        float knee = side == 0 ? j.kneeL : j.kneeR;
        Mat4 thigh = hips * T(x, 0, 0) * Rx(swing);
        // Size goes only into the part's own matrix; in thigh it would also stretch the shin and
        // foot hanging from it.
        add(MeshKind::Capsule, thigh * T(0, -0.11f, 0) * S(0.14f, 0.24f, 0.14f), L.legs);
        // The knee angle adds to the swing: Jump's left leg at -55 with the knee at 70 leaves the
        // lower leg at +15, the foot a little behind the knee.
        Mat4 shin = thigh * T(0, -0.21f, 0) * Rx(knee);
        add(MeshKind::Capsule, shin * T(0, -0.1f, 0.0f) * S(0.13f, 0.22f, 0.13f), L.legs);
        // With straight legs its centre is 0.42 - 0.21 - 0.2 = 0.01 above the origin, so leg
        // lengths and hipY change together.
        add(MeshKind::Box, shin * T(0, -0.2f, 0.03f) * S(0.13f, 0.06f, 0.2f), dark);
    }
    const Mat4 torso = hips * Rx(j.lean);
    add(MeshKind::Capsule, torso * T(0, 0.19f, 0) * S(0.36f, 0.42f, 0.26f), L.body);
    for (int side = 0; side < 2; ++side) {
        float sx = side == 0 ? -1.0f : 1.0f;
        float swing = side == 0 ? j.armL : j.armR;
        float raise = side == 0 ? j.raiseL : j.raiseR;
        // sx mirrors both the offset and the raise, so a positive raise points outwards on either
        // side.
        Mat4 shoulder = torso * T(sx * 0.2f, 0.34f, 0) * Rz(sx * raise) * Rx(swing);
        add(MeshKind::Capsule, shoulder * T(0, -0.14f, 0) * S(0.1f, 0.3f, 0.1f), L.body);
        add(MeshKind::Sphere, shoulder * T(0, -0.3f, 0) * S(0.09f, 0.09f, 0.09f), L.skin);
    }
    const Mat4 head = torso * T(0, 0.5f, 0) * Rz(j.headTilt) * Rx(j.headNod);
    add(MeshKind::Sphere, head * S(0.3f, 0.3f, 0.3f), L.skin);
    add(MeshKind::Sphere, head * T(-0.06f, 0.02f, 0.135f) * S(0.045f, 0.06f, 0.03f), dark);
    add(MeshKind::Sphere, head * T(0.06f, 0.02f, 0.135f) * S(0.045f, 0.06f, 0.03f), dark);

    const std::string& hair = L.hair;
    if (hair == "short" || hair == "long")
        add(MeshKind::Sphere, head * T(0, 0.035f, -0.02f) * S(0.32f, 0.27f, 0.31f), L.hairColor);
    if (hair == "long") add(MeshKind::Box, head * T(0, -0.08f, -0.1f) * S(0.3f, 0.26f, 0.12f), L.hairColor);
    if (hair == "spiky") {
        add(MeshKind::Sphere, head * T(0, 0.03f, -0.02f) * S(0.31f, 0.25f, 0.3f), L.hairColor);
        for (int i = 0; i < 4; ++i)
            add(MeshKind::Cone, head * Rz(-36.0f + 24.0f * float(i)) * T(0, 0.16f, -0.02f) * S(0.08f, 0.12f, 0.08f),
                L.hairColor);
    }
    const std::string& hat = L.hat;
    const Vec3& hc = L.hatColor;
    // One hat at most: "none" or an unlisted name matches no branch and adds nothing. The parts
    // hang from head, so they follow its tilt and nod.
    if (hat == "cap") {
        add(MeshKind::Sphere, head * T(0, 0.06f, 0) * S(0.32f, 0.22f, 0.32f), hc);
        add(MeshKind::Box, head * T(0, 0.08f, 0.15f) * Rx(-8) * S(0.24f, 0.025f, 0.14f), hc);
    } else if (hat == "tophat") {
        add(MeshKind::Cylinder, head * T(0, 0.13f, 0) * S(0.38f, 0.025f, 0.38f), hc);
        add(MeshKind::Cylinder, head * T(0, 0.25f, 0) * S(0.24f, 0.24f, 0.24f), hc);
    } else if (hat == "beanie") {
        add(MeshKind::Sphere, head * T(0, 0.07f, 0) * S(0.33f, 0.26f, 0.33f), hc);
        add(MeshKind::Sphere, head * T(0, 0.2f, 0) * S(0.09f, 0.09f, 0.09f), Vec3(1));
    } else if (hat == "bandana") {
        add(MeshKind::Cylinder, head * T(0, 0.06f, 0) * S(0.315f, 0.06f, 0.315f), hc);
        add(MeshKind::Box, head * T(0, 0.03f, -0.17f) * Rx(30) * S(0.05f, 0.12f, 0.03f), hc);
    } else if (hat == "horns") {
        add(MeshKind::Cone, head * T(-0.1f, 0.15f, 0) * Rz(25) * S(0.07f, 0.14f, 0.07f), hc);
        add(MeshKind::Cone, head * T(0.1f, 0.15f, 0) * Rz(-25) * S(0.07f, 0.14f, 0.07f), hc);
    } else if (hat == "bow") {
        add(MeshKind::Cone, head * T(-0.05f, 0.15f, -0.02f) * Rz(90) * S(0.09f, 0.1f, 0.09f), hc);
        add(MeshKind::Cone, head * T(0.05f, 0.15f, -0.02f) * Rz(-90) * S(0.09f, 0.1f, 0.09f), hc);
        add(MeshKind::Sphere, head * T(0, 0.15f, -0.02f) * S(0.05f, 0.05f, 0.05f), hc);
    } else if (hat == "helmet") {
        add(MeshKind::Sphere, head * T(0, 0.04f, 0) * S(0.35f, 0.3f, 0.35f), hc);
        add(MeshKind::Box, head * T(0, 0.0f, 0.16f) * S(0.26f, 0.07f, 0.03f), Vec3(0.2f, 0.25f, 0.3f));
    }
    // Entries from count on may still hold parts of an earlier build, so readers have to stop at
    // count.
    pose_.count = n;
}

} // namespace pw
