#include "platform/nav/spline_mover.h"

#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>

namespace pw {

std::vector<Vec3> WaypointPath::worldPoints() const {
    std::vector<Vec3> out;
    out.reserve(localPoints.size());
    for (const Vec3& p : localPoints) out.push_back(transform().transformPoint(p));
    return out;
}

void SplineMover::setPath(WaypointPath* path, bool moveToPathStart) {
    path_ = Ref<WaypointPath>(path);
    adopt(path ? path->worldPoints() : std::vector<Vec3>{}, moveToPathStart);
}

void SplineMover::setPath(const std::vector<Vec3>& worldPoints, bool moveToPathStart) {
    path_.reset();
    adopt(worldPoints, moveToPathStart);
}

void SplineMover::adopt(std::vector<Vec3> points, bool moveToPathStart) {
    ++pathGeneration_;
    points_ = std::move(points);
    curve_ = CatmullRomCurve(points_, closedLoop);
    distance_ = 0;
    nextWaypoint_ = 0;
    currentPoint_ = -1;
    if (points_.empty()) {
        phase_ = Phase::None;
        moving_ = false;
        return;
    }
    if (moveToPathStart) {
        joinDistance_ = nearestOnFirstStretch(transform().position());
        phase_ = Phase::ToStart;
        return;
    }
    phase_ = Phase::OnPath;
    place(points_.front(), curve_.tangentAt(0));
    // The jump lands on the first waypoint; its event is reported with the first step, so that events set
    // right after setPath still hear it.
    currentPoint_ = 0;
}

void SplineMover::startMove() {
    if (phase_ == Phase::None || phase_ == Phase::Ended) return;
    moving_ = true;
}

void SplineMover::stop() { moving_ = false; }

void SplineMover::update() {
    if (!moving_) return;
    float step = speed_ * engine().time().deltaTime;
    if (step <= 0) return;
    if (phase_ == Phase::ToStart) {
        const Vec3 pos = transform().position();
        const Vec3 join = curve_.positionAt(joinDistance_);
        const Vec3 toJoin = join - pos;
        const float dist = glm::length(toJoin);
        if (dist > step) {
            place(pos + toJoin * (step / dist), toJoin);
            return;
        }
        // Joins this frame: the rest of the step goes along the path, reporting the waypoints up to here.
        place(join, curve_.tangentAt(joinDistance_));
        phase_ = Phase::OnPath;
        distance_ = joinDistance_;
        step -= dist;
        advance(std::max(step, 0.0f));
        return;
    }
    if (phase_ == Phase::OnPath) advance(step);
}

// The join is the nearest point of the first stretch within 60 degrees of the way the object faces, so
// it bends off rather than stepping sideways; failing that the nearest point not behind it, failing that
// the nearest point. Sampled every 5 cm or so: a join that far off is a step the eye does not see.
float SplineMover::nearestOnFirstStretch(const Vec3& from) const {
    const float end = curve_.waypointCount() > 1 ? curve_.distanceOfWaypoint(1) : 0.0f;
    const int samples = std::clamp(static_cast<int>(end / 0.05f), 1, 2000);
    Vec3 facing = transform().forward();
    facing.y = 0;
    const float len = glm::length(facing);
    facing = len > 1e-6f ? facing / len : Vec3(0);
    float best[3] = {-1, -1, -1}, bestDist[3] = {1e30f, 1e30f, 1e30f}; // in the cone, not behind, any
    for (int i = 0; i <= samples; ++i) {
        const float s = end * static_cast<float>(i) / static_cast<float>(samples);
        const Vec3 to = curve_.positionAt(s) - from;
        const float d = glm::length(to);
        const float ahead = glm::dot(Vec3(to.x, 0, to.z), facing);
        const bool tier[3] = {ahead >= 0.5f * d, ahead >= 0, true};
        for (int t = 0; t < 3; ++t)
            if (tier[t] && d < bestDist[t]) best[t] = s, bestDist[t] = d;
    }
    for (float b : best)
        if (b >= 0) return b;
    return 0;
}

void SplineMover::advance(float step) {
    const unsigned generation = pathGeneration_;
    const float length = curve_.length();
    distance_ += step;
    // Report every waypoint passed this frame, in order; an event may change the path or stop us.
    for (;;) {
        const int count = curve_.waypointCount();
        if (closedLoop && curve_.closed()) {
            if (nextWaypoint_ >= count) {
                if (distance_ < length) break;
                distance_ -= length; // round the loop: the closing segment ends on waypoint 0
                nextWaypoint_ = 0;
            }
        } else if (nextWaypoint_ >= count) {
            break;
        }
        if (curve_.distanceOfWaypoint(nextWaypoint_) > distance_) break;
        const int reached = nextWaypoint_++;
        reach(reached);
        if (generation != pathGeneration_) return;
        if (!moving_) {
            // Stopped by the waypoint's event: stay on that waypoint, not wherever the frame's step ends.
            distance_ = curve_.distanceOfWaypoint(reached);
            place(curve_.positionAt(distance_), curve_.tangentAt(distance_));
            return;
        }
    }
    if (!(closedLoop && curve_.closed()) && distance_ >= length) {
        distance_ = length;
        place(points_.back(), curve_.tangentAt(length));
        phase_ = Phase::Ended;
        moving_ = false;
        if (onPathEnd) onPathEnd();
        return;
    }
    place(curve_.positionAt(distance_), curve_.tangentAt(distance_));
}

void SplineMover::reach(int index) {
    currentPoint_ = index;
    if (index < static_cast<int>(events_.size()) && events_[static_cast<std::size_t>(index)]) {
        // Copied: the event may clear or replace the list it lives in.
        auto fn = events_[static_cast<std::size_t>(index)];
        fn();
    }
}

void SplineMover::place(const Vec3& p, const Vec3& direction) {
    const Vec3 flat(direction.x, 0, direction.z);
    if (!faceAlongPath || glm::dot(flat, flat) < 1e-8f) return transform().setPosition(p);
    transform().setPositionAndLookAt(p, p + flat);
}

} // namespace pw
