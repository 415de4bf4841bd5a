#pragma once
// The racers' low-poly figures and the procedural animation that poses them from an Animator.
//
// A figure is about one unit tall (times `height`), standing on its object's origin and facing +z. It is
// made of boxes, capsules and spheres: legs, body, arms, head, hair and hat. Every frame the model reads its
// Animator's parameters and blends towards the pose of its current state:
//   RunningSpeed > 0       run (legs and arms swing, body leans)
//   InJump                 tuck; going down fast for a while flails (falling)
//   HasPlanks              arms held forward, as if carrying a stack
//   trigger "climb"        a climbing pose for about a second
//   trigger "Win"          celebration; "Rank" 1 cheers, 2 shrugs; "newGameWin" dances
//   trigger "Die"          falls over and lies knocked out
//   triggers "idle", "Reset"  back to standing
// Triggers are read by their serial number, not consumed, so gameplay that checks them still sees them.

#include "platform/core/animator.h"
#include "platform/render/components.h"

#include <array>
#include <string>

namespace pw {

struct CharacterLook {
    std::string name;
    Vec3 body{0.95f, 0.35f, 0.3f};
    Vec3 skin{1.0f, 0.8f, 0.65f};
    Vec3 legs{0.25f, 0.3f, 0.55f};
    Vec3 hatColor{1.0f, 0.85f, 0.2f};
    Vec3 hairColor{0.35f, 0.22f, 0.12f};
    std::string hat = "none";   // "none","cap","tophat","beanie","bandana","horns","bow","helmet"
    std::string hair = "short"; // "none","short","long","spiky"
};

enum class CharacterState { Idle, Run, Jump, Fall, Carry, Climb, Cheer, Shrug, Dance, KnockedOut };
const char* characterStateName(CharacterState s);

// One piece of the posed figure, in the figure's own space (before `height` and the object's transform).
struct CharacterPart {
    MeshKind mesh = MeshKind::Box;
    Mat4 local{1.0f}; // includes the part's size
    Vec3 color{1};
};
inline constexpr int kMaxCharacterParts = 20;

struct CharacterPose {
    std::array<CharacterPart, kMaxCharacterParts> parts;
    int count = 0;
};

class CharacterModel : public RenderComponent {
public:
    CharacterModel() : RenderComponent(Kind::Character) {}
    explicit CharacterModel(CharacterLook l) : RenderComponent(Kind::Character), look(std::move(l)) {}

    CharacterLook look;
    float height = 1.0f;
    Ref<Animator> animator; // default: the Animator on this object or an ancestor
    bool showShadow = true;
    // The player's own racer: where its stack, an island or another racer stands between it and the
    // camera, its silhouette is drawn over them, so it is never lost from sight.
    bool showThroughCover = false;
    // Below 1: a see-through figure (a ghost of an earlier run), blended over what is behind it, no shadow.
    float opacity = 1;

    [[nodiscard]] CharacterState state() const noexcept { return state_; }
    // The figure's parts as the last animate() left its joints. Placing the parts is most of a figure's cost
    // and only drawing needs them: they are placed when first asked for after a change, so a headless race
    // (nothing drawn) never pays for them.
    [[nodiscard]] const CharacterPose& pose() const noexcept;
    // Advances the animation by dt seconds and sets the joints of the pose (the engine calls it through
    // update()).
    void animate(float dt);

    void update() override;

private:
    void readAnimator(Animator& a, float dt);
    void buildPose();
    void buildParts() const;
    // Joint angles of the last pose, and of the pose a state change started from (eased over 0.2 s).
    std::array<float, 16> lastJoints_{}, fromJoints_{};
    bool havePose_ = false;

    CharacterState state_ = CharacterState::Idle;
    float stateTime_ = 0;
    float phase_ = 0;    // run cycle, radians
    float runBlend_ = 0; // 0 standing .. 1 full run
    float carryBlend_ = 0;
    float tuckBlend_ = 0;
    float lastY_ = 0;
    bool haveLastY_ = false;
    float fallTime_ = 0;
    unsigned seenClimb_ = 0, seenWin_ = 0, seenDie_ = 0, seenIdle_ = 0, seenReset_ = 0;
    bool winning_ = false, knocked_ = false;
    float climbLeft_ = 0;
    float rank_ = 0;
    bool newGameWin_ = false;
    bool running_ = false, jumping_ = false, carrying_ = false;
    mutable CharacterPose pose_;
    mutable bool partsStale_ = false; // the joints moved since the parts were placed
};

} // namespace pw
