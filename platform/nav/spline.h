#pragma once
// A centripetal Catmull-Rom curve through waypoints, walked by distance along it.
//
// Centripetal (alpha 0.5) rather than uniform, because uniform curves overshoot and loop at sharp turns
// and unevenly spaced points; the curve passes through every waypoint. The movers want constant world
// speed, so the curve keeps a table of arc length and answers "where is the point s units along".

#include "platform/core/object.h"

#include <vector>

namespace pw {

class CatmullRomCurve {
public:
    CatmullRomCurve() = default;
    // An open curve runs from the first point to the last; a closed one comes back to the first.
    // Points closer than a millimetre to their predecessor are merged (a zero-length segment has no
    // direction to follow).
    explicit CatmullRomCurve(const std::vector<Vec3>& points, bool closed = false);

    [[nodiscard]] bool empty() const noexcept { return points_.empty(); }
    [[nodiscard]] bool closed() const noexcept { return closed_; }
    [[nodiscard]] float length() const noexcept { return cumulative_.empty() ? 0.0f : cumulative_.back(); }
    // Distance along the curve at which the original waypoint i lies (0 for the first).
    [[nodiscard]] float distanceOfWaypoint(int i) const;
    [[nodiscard]] int waypointCount() const noexcept { return static_cast<int>(waypointDistance_.size()); }

    // The point s units along the curve; s is clamped to [0, length] (wrapped for a closed curve).
    [[nodiscard]] Vec3 positionAt(float s) const;
    // Unit direction of travel at s (zero for a curve of one point).
    [[nodiscard]] Vec3 tangentAt(float s) const;

private:
    [[nodiscard]] Vec3 evaluate(int segment, float u) const;
    [[nodiscard]] float wrap(float s) const;
    void locate(float s, int& segment, float& u) const;

    static constexpr int kSamplesPerSegment = 24;
    std::vector<Vec3> points_; // merged points; a closed curve repeats none of them
    bool closed_ = false;
    std::vector<float> cumulative_; // arc length at each sample, kSamplesPerSegment per segment, + end
    std::vector<float> waypointDistance_;
};

} // namespace pw
