#pragma once
// Authored paths of waypoints, and the mover that carries an object along them.
//
//   auto& path = pathObject.addComponent<WaypointPath>();
//   path.localPoints = {{0, 0, 0}, {5, 0, 2}, {10, 0, 0}};
//   auto& mover = racer.addComponent<SplineMover>();
//   mover.setSpeed(6);
//   mover.setPath(&path);          // jumps to the first waypoint
//   mover.events().resize(3);
//   mover.events()[2] = [] { ... }; // waypoint 2 reached
//   mover.startMove();
//
// The mover moves the transform (physics follows transforms moved by code) in the per-frame step, on game
// time, at constant world speed along a centripetal Catmull-Rom curve through the waypoints.

#include "platform/core/object.h"
#include "platform/nav/spline.h"

#include <functional>
#include <vector>

namespace pw {

// Waypoints in the local space of their object, so moving the path's object moves the whole path.
class WaypointPath : public Component {
public:
    std::vector<Vec3> localPoints;
    [[nodiscard]] std::vector<Vec3> worldPoints() const;
};

class SplineMover : public Component {
public:
    // Takes the path's world points as they are now (a path moved later does not drag the mover along).
    // Without moveToPathStart the object jumps to the first waypoint, which counts as reached.
    // With it (a racer switching paths mid-race), it joins the new path's first stretch, the curve from
    // the first waypoint to the second: at the nearest point of it that lies within 60 degrees of the way
    // the object faces (else the nearest not behind it, else the nearest of all), travelling there in a
    // straight line at the mover's speed, then following the path on from there. A racer that has run on
    // a little past the waypoint where the new path starts therefore bends off towards the new way instead
    // of turning back to the waypoint; one that stands before the start travels to the start.
    // The moving state is kept: a moving mover goes on along the new path, a stopped one waits for
    // startMove. Events of the old path are not carried over unless the caller keeps the list.
    void setPath(WaypointPath* path, bool moveToPathStart = false);
    void setPath(const std::vector<Vec3>& worldPoints, bool moveToPathStart = false);
    [[nodiscard]] WaypointPath* path() const { return path_.get(); }

    void startMove(); // no effect without a path or once the end of an open path is reached
    void stop();      // stays where it is; startMove goes on from there
    [[nodiscard]] bool isMoving() const noexcept { return moving_; }

    // World units per second along the curve; may be changed at any time. A change while stopped only
    // stores the speed: the mover never starts itself (a racer that stopped to jump stays stopped whatever
    // a pending speed change says), and startMove goes on at the speed last set. A speed of 0 while
    // moving holds the object where it is, still moving.
    [[nodiscard]] float speed() const noexcept { return speed_; }
    void setSpeed(float unitsPerSecond) { speed_ = unitsPerSecond < 0 ? 0 : unitsPerSecond; }

    // Index of the waypoint last reached: 0 on the first, the last one at the end; -1 before any path is
    // set and while travelling to join a path set with moveToPathStart, so a switch made at waypoint i of
    // the old path never reads as waypoint i of the new one. On joining, waypoint 0 is reached (and every
    // waypoint up to the joining point, in order). Waypoints are reached in order, one by one, even when
    // a frame carries the mover past several.
    [[nodiscard]] int currentPoint() const noexcept { return currentPoint_; }
    // Distance travelled along the current path's curve.
    [[nodiscard]] float distanceAlongPath() const noexcept { return distance_; }

    // events()[i] runs when waypoint i is reached (empty entries and indices past the end are skipped).
    // An event may stop the mover, set another path or clear the events.
    [[nodiscard]] std::vector<std::function<void()>>& events() noexcept { return events_; }
    void clearEvents() { events_.clear(); }

    std::function<void()> onPathEnd; // an open path's last waypoint was reached
    bool faceAlongPath = true;       // turn to face the way of travel (about the vertical axis only)
    // The path runs from its last waypoint back to the first, for ever (set before setPath: the curve is
    // made when the path is set).
    bool closedLoop = false;

    void update() override;

private:
    enum class Phase { None, ToStart, OnPath, Ended };
    void adopt(std::vector<Vec3> points, bool moveToPathStart);
    void advance(float step);
    [[nodiscard]] float nearestOnFirstStretch(const Vec3& from) const;
    void reach(int index);
    void place(const Vec3& p, const Vec3& direction);

    Ref<WaypointPath> path_;
    std::vector<Vec3> points_;
    CatmullRomCurve curve_;
    Phase phase_ = Phase::None;
    bool moving_ = false;
    float speed_ = 5.0f;
    float distance_ = 0;
    float joinDistance_ = 0; // where along the curve a travel to the path's start joins it
    int currentPoint_ = -1;
    int nextWaypoint_ = 0;        // the next waypoint whose reaching is still to be reported
    unsigned pathGeneration_ = 0; // bumped by setPath, so an event that sets a path ends the old walk
    std::vector<std::function<void()>> events_;
};

} // namespace pw
