#include "app/autopilot.h"

#include "core/PlayerScript.h"
#include "platform/core/resources.h"
#include "platform/ui/rect_transform.h"
#include "race/loadLevel.h"
#include "scenes/content.h"

#include <algorithm>
#include <cmath>

using namespace pw;

namespace plankway {

namespace {
// Brings an angle into -180..180 so a turn takes the short way round: wanting -170 while heading
// 170 gives -340, which becomes 20.
float wrapDegrees(float d) {
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}
} // namespace

Autopilot::Autopilot(Engine& e) : engine_(e) {}

void Autopilot::install() {
    auto in = std::make_unique<ScriptedInput>();
    // The callback holds a bare this, so the autopilot must outlive the engine's use of this
    // backend.
    in->provider = [this](const InputBackend::Sample& last) { return next(last); };
    engine_.setInputBackend(std::move(in));
}

bool Autopilot::tap(const std::string& rootName, const std::string& path) {
    Object* root = engine_.findRoot(rootName);
    if (!root) return false;
    Transform* t = root->transform().find(path);
    if (!t || !t->object().activeInHierarchy()) return false;
    auto* rt = t->object().getComponent<RectTransform>();
    if (!rt) return false;
    // The centre is taken now and played back by next() later; true means the tap is queued, not
    // that a button reacted.
    taps_.push_back(rt->screenRect().center());
    return true;
}

void Autopilot::loadRoute() {
    route_.clear();
    target_ = 0;
    auto* lv = loadLevel::Instance.get();
    Transform* anchor = lv ? lv->posLevel.get() : nullptr;
    if (!anchor || anchor->childCount() == 0) return;
    // The last child is taken as the level now built; "Level12" gives number 12 below. Another
    // kind of name leaves the route empty.
    levelName_ = anchor->child(anchor->childCount() - 1)->object().name();
    if (levelName_.rfind("Level", 0) != 0) return;
    auto data = content::levelData(std::atoi(levelName_.c_str() + 5));
    level_ = data;
    if (!data) return;
    for (const level::Corridor* c : data->mainRoute()) {
        const level::Box& from = data->islands[static_cast<std::size_t>(c->from)].box;
        // Line up with the gap right after landing, then run straight through the plank rows and across.
        float alignZ = std::min(from.min().z + 2.0f, c->box.min().z - 3.0f);
        route_.push_back(Vec3(c->box.center.x, 0, alignZ));
        route_.push_back(Vec3(c->box.center.x, 0, c->box.max().z + 1.5f));
    }
    // The last waypoint lies 3 units past the end mark, so the racer still has a goal ahead when
    // it crosses the line.
    route_.push_back(data->finishLine.volume.center);
    route_.push_back(data->marks.posEndWin + Vec3(0, 0, 3));
}

std::vector<Vec3> Autopilot::pickupsLying() const {
    std::vector<Vec3> out;
    auto* lv = loadLevel::Instance.get();
    Transform* anchor = lv ? lv->posLevel.get() : nullptr;
    Transform* pickups =
        anchor && anchor->childCount() > 0 ? anchor->child(anchor->childCount() - 1)->find("Pickups") : nullptr;
    if (!pickups) return out;
    for (int i = 0; i < pickups->childCount(); ++i) {
        Transform* spot = pickups->child(i);
        for (int j = 0; j < spot->childCount(); ++j) {
            const Object& item = spot->child(j)->object();
            if (item.activeInHierarchy()) out.push_back(item.transform().position());
        }
    }
    return out;
}

std::optional<Vec3> Autopilot::pickupOnTheWay(const Transform& racer, const Vec3& goal) const {
    if (!level_) return std::nullopt;
    const Vec3 p = racer.position();
    const int island = level_->islandAt(p);
    if (island < 0) return std::nullopt;
    // Room after the pickup to line up with the gap again, through the last plank rows.
    const float lastZ = std::min(goal.z, level_->islands[static_cast<std::size_t>(island)].box.max().z) - 5.0f;
    const Vec3 f = racer.forward();
    std::optional<Vec3> best;
    for (const Vec3& at : pickupsLying()) {
        const Vec3 to = at - p;
        const float ahead = to.x * f.x + to.z * f.z;
        if (ahead < 0.8f || at.z > lastZ || level_->islandAt(at, -0.6f) != island) continue;
        // Within about 40 degrees of the heading: a turn the racer makes without circling.
        if (std::abs(to.x * f.z - to.z * f.x) > ahead * 0.85f) continue;
        if (!best || glm::length(to) < glm::length(*best - p)) best = at;
    }
    return best;
}

float Autopilot::skilledTurn(const Transform& t) {
    Vec3 p = t.position();
    while (target_ + 1 < route_.size() && p.z > route_[target_].z - 0.3f) ++target_;
    Vec3 goal = route_[target_];
    if (auto item = pickupOnTheWay(t, goal)) goal = *item;
    Vec3 f = t.forward();
    float heading = glm::degrees(std::atan2(f.x, f.z));
    float want = glm::degrees(std::atan2(goal.x - p.x, std::max(goal.z - p.z, 0.5f)));
    return std::clamp(wrapDegrees(want - heading), -6.0f, 6.0f);
}

InputBackend::Sample Autopilot::next(const InputBackend::Sample& last) {
    InputBackend::Sample s = last;
    s.windowWidth = 1080;
    s.windowHeight = 1920;
    if (!taps_.empty()) {
        s.position = taps_.front();
        s.held = tapPhase_ == 0;
        if (++tapPhase_ >= 2) {
            taps_.erase(taps_.begin());
            tapPhase_ = 0;
        }
        pointerX_ = 540;
        holdFrames_ = 0;
        return s;
    }
    auto* racer = PlayerScript::Instance.get();
    // The idle player never touches the screen in a race: the pointer stays up where the last tap left it.
    if (!steering_ || !racer || !racer->startGame || skill_ == Skill::Idle) {
        s.held = false;
        holdFrames_ = 0;
        target_ = 0; // the next race, a retry of this level too, starts from the first waypoint
        raceBegun_ = false;
        return s;
    }
    auto* lv = loadLevel::Instance.get();
    Transform* anchor = lv ? lv->posLevel.get() : nullptr;
    std::string name =
        anchor && anchor->childCount() > 0 ? anchor->child(anchor->childCount() - 1)->object().name() : "";
    if (name != levelName_ || route_.empty()) loadRoute();
    if (route_.empty() || !level_) {
        s.held = false;
        return s;
    }
    Transform& t = racer->transform();
    float turn = 0;
    if (skill_ == Skill::Novice) {
        if (!raceBegun_) novice_.newRace();
        raceBegun_ = true;
        turn = novice_.turn(t.position(), t.forward(), *level_, pickupsLying());
    } else {
        turn = skilledTurn(t);
    }
    // Degrees per frame back into pointer pixels: the inverse of the racer's turning rule. It turns by
    // sliding a held pointer, the default steering: the hold-to-turn mode of a player's profile would leave
    // those slides turning nothing.
    engine_.input().holdToTurn = false;
    const content::Tuning& tune = content::tuning();
    float px = turn / (racer->rotationCameraSpeed * tune.axisScale);
    if (holdFrames_ == 0) {
        s.held = true;
        pointerX_ = 540;
    } else {
        pointerX_ += px;
    }
    ++holdFrames_;
    s.held = true;
    s.position = Vec2(pointerX_, 1400);
    return s;
}

} // namespace plankway
