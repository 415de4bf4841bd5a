/*
 * Turns waypoints into a smooth curve that can be walked by distance. The constructor merges
 * near-duplicate points, then samples every segment to build a running arc-length table, and from
 * it the distance of each original waypoint. Queries go the other way: locate turns a distance
 * into a segment and a parameter through that table, and evaluate computes the point there. The
 * table must therefore match the merged points, which change only during construction.
 */
#include "platform/nav/spline.h"

#include <algorithm>
#include <cmath>

namespace pw {

CatmullRomCurve::CatmullRomCurve(const std::vector<Vec3>& points, bool closed) {
    std::vector<int> mergedIndex; // where each original waypoint landed among the merged points
    for (const Vec3& p : points) {
        // A merged waypoint adds no point but still gets an index, so callers can go on using
        // their original numbering.
        if (points_.empty() || glm::distance(points_.back(), p) > 1e-3f) points_.push_back(p);
        mergedIndex.push_back(static_cast<int>(points_.size()) - 1);
    }
    closed_ = closed && points_.size() >= 3;
    if (closed_ && glm::distance(points_.front(), points_.back()) <= 1e-3f) {
        // A loop authored with its first point repeated at the end: the closing segment already ends there.
        points_.pop_back();
        for (int& m : mergedIndex) m = std::min(m, static_cast<int>(points_.size()) - 1);
        // The repeated end point maps to one past the last point, which is the end of the closing
        // segment. For A B C A the indices become 0, 1, 2, 3, and the last waypoint lies at the
        // full length, not at 0.
        if (!mergedIndex.empty()) mergedIndex.back() = static_cast<int>(points_.size());
    }
    const int n = static_cast<int>(points_.size());
    const int segments = n < 2 ? 0 : (closed_ ? n : n - 1);
    cumulative_.assign(1, 0.0f);
    cumulative_.reserve(static_cast<std::size_t>(segments * kSamplesPerSegment + 1));
    for (int seg = 0; seg < segments; ++seg) {
        Vec3 prev = evaluate(seg, 0.0f);
        for (int k = 1; k <= kSamplesPerSegment; ++k) {
            const Vec3 p = evaluate(seg, static_cast<float>(k) / kSamplesPerSegment);
            cumulative_.push_back(cumulative_.back() + glm::distance(prev, p));
            prev = p;
        }
    }
    waypointDistance_.reserve(mergedIndex.size());
    for (int m : mergedIndex) {
        // Waypoint m starts segment m, so its sample is m * 24; the last point of an open curve
        // falls on the final sample.
        const int sample = std::min(m * kSamplesPerSegment, static_cast<int>(cumulative_.size()) - 1);
        waypointDistance_.push_back(cumulative_[static_cast<std::size_t>(sample)]);
    }
}

float CatmullRomCurve::distanceOfWaypoint(int i) const {
    if (waypointDistance_.empty()) return 0.0f;
    return waypointDistance_[static_cast<std::size_t>(std::clamp(i, 0, waypointCount() - 1))];
}

// Barry and Goldman's pyramid with knots spaced by the square root of the chord length.
Vec3 CatmullRomCurve::evaluate(int seg, float u) const {
    const int n = static_cast<int>(points_.size());
    auto at = [&](int i) -> Vec3 {
        // The double modulo keeps negative indices in range: with n = 4, index -1 becomes 3.
        if (closed_) return points_[static_cast<std::size_t>(((i % n) + n) % n)];
        // Open ends: mirror the neighbour so the curve leaves the first point heading at the second.
        if (i < 0) return 2.0f * points_[0] - points_[1];
        if (i >= n) return 2.0f * points_[static_cast<std::size_t>(n - 1)] - points_[static_cast<std::size_t>(n - 2)];
        return points_[static_cast<std::size_t>(i)];
    };
    const Vec3 p0 = at(seg - 1), p1 = at(seg), p2 = at(seg + 1), p3 = at(seg + 2);
    // The floor keeps neighbouring knots apart, so none of the divisions below is by zero even if
    // two control points coincide.
    auto knot = [](const Vec3& a, const Vec3& b) { return std::max(std::sqrt(glm::distance(a, b)), 1e-4f); };
    const float t0 = 0, t1 = t0 + knot(p0, p1), t2 = t1 + knot(p1, p2), t3 = t2 + knot(p2, p3);
    // Only the span from p1 to p2 is drawn; p0 and p3 just shape it. At u = 0 the pyramid
    // collapses to p1 and at u = 1 to p2, so adjoining segments meet at the waypoint.
    const float t = t1 + (t2 - t1) * u;
    const Vec3 a1 = ((t1 - t) * p0 + (t - t0) * p1) / (t1 - t0);
    const Vec3 a2 = ((t2 - t) * p1 + (t - t1) * p2) / (t2 - t1);
    const Vec3 a3 = ((t3 - t) * p2 + (t - t2) * p3) / (t3 - t2);
    const Vec3 b1 = ((t2 - t) * a1 + (t - t0) * a2) / (t2 - t0);
    const Vec3 b2 = ((t3 - t) * a2 + (t - t1) * a3) / (t3 - t1);
    return ((t2 - t) * b1 + (t - t1) * b2) / (t2 - t1);
}

float CatmullRomCurve::wrap(float s) const {
    const float len = length();
    if (len <= 0) return 0;
    if (closed_) {
        // fmod keeps the sign of s, so on a loop of length 10, -3 stays -3 and is then lifted to
        // 7. Exactly 10 becomes 0, the start.
        s = std::fmod(s, len);
        return s < 0 ? s + len : s;
    }
    return std::clamp(s, 0.0f, len);
}

void CatmullRomCurve::locate(float s, int& segment, float& u) const {
    s = wrap(s);
    // First sample at or past s; the arc between two samples is short enough to treat as straight.
    auto it = std::lower_bound(cumulative_.begin() + 1, cumulative_.end(), s);
    // Rounding aside, s never exceeds the last sample; this keeps the iterator valid to
    // dereference.
    if (it == cumulative_.end()) --it;
    const int k = static_cast<int>(it - cumulative_.begin()); // sample index, >= 1
    const float s0 = cumulative_[static_cast<std::size_t>(k - 1)], s1 = *it;
    const float frac = s1 > s0 ? (s - s0) / (s1 - s0) : 1.0f;
    segment = (k - 1) / kSamplesPerSegment;
    // With 24 samples per segment, k = 30 gives segment 29 / 24 = 1 and u = (5 + frac) / 24.
    u = (static_cast<float>((k - 1) % kSamplesPerSegment) + frac) / kSamplesPerSegment;
}

Vec3 CatmullRomCurve::positionAt(float s) const {
    if (points_.empty()) return Vec3(0);
    if (points_.size() == 1) return points_[0];
    int seg;
    float u;
    locate(s, seg, u);
    return evaluate(seg, u);
}

Vec3 CatmullRomCurve::tangentAt(float s) const {
    if (points_.size() < 2) return Vec3(0);
    int seg;
    float u;
    locate(s, seg, u);
    // A central difference a quarter of a sample to each side. At a segment's ends the clamp makes
    // it one-sided, so evaluate never leaves the segment.
    const float du = 1.0f / (4 * kSamplesPerSegment);
    const Vec3 d = evaluate(seg, std::min(u + du, 1.0f)) - evaluate(seg, std::max(u - du, 0.0f));
    const float len = glm::length(d);
    return len > 1e-6f ? d / len : Vec3(0);
}

} // namespace pw
