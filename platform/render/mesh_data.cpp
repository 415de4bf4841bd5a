#include "platform/render/mesh_data.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pw {
namespace {

constexpr int kVerticesPerInstance = 2048, kMaxCopies = 64;

constexpr float kPi = 3.14159265358979f;

void addQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    // a,b,c,d counter-clockwise seen from the side the normal points to
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0, 0}});
    m.vertices.push_back({b, n, {1, 0}});
    m.vertices.push_back({c, n, {1, 1}});
    m.vertices.push_back({d, n, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void addBox(MeshData& m, glm::vec3 lo, glm::vec3 hi) {
    const glm::vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    addQuad(m, p[1], p[5], p[6], p[2], {1, 0, 0});
    addQuad(m, p[4], p[0], p[3], p[7], {-1, 0, 0});
    addQuad(m, p[3], p[2], p[6], p[7], {0, 1, 0});
    addQuad(m, p[4], p[5], p[1], p[0], {0, -1, 0});
    addQuad(m, p[5], p[4], p[7], p[6], {0, 0, 1});
    addQuad(m, p[0], p[1], p[2], p[3], {0, 0, -1});
}

// A surface of revolution about y from a profile of (radius, height) points, bottom to top.
void addLathe(MeshData& m, const std::vector<glm::vec2>& profile, const std::vector<glm::vec2>& normals, int segments) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * float(s) / float(segments);
            float ca = std::cos(a), sa = std::sin(a);
            glm::vec3 pos(profile[r].x * sa, profile[r].y, profile[r].x * ca);
            glm::vec3 n = glm::normalize(glm::vec3(normals[r].x * sa, normals[r].y, normals[r].x * ca));
            m.vertices.push_back({pos, n, {float(s) / float(segments), float(r) / float(rings - 1)}});
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            std::uint32_t i0 = base + r * stride + s, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
            // going round with s turns from +z towards +x; with y up that side faces outwards
            m.indices.insert(m.indices.end(), {i0, i1, i3, i0, i3, i2});
        }
    }
}

void addDisc(MeshData& m, float y, float radius, bool up, int segments) {
    auto centre = static_cast<std::uint32_t>(m.vertices.size());
    glm::vec3 n(0, up ? 1 : -1, 0);
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * float(s) / float(segments);
        m.vertices.push_back({{radius * std::sin(a), y, radius * std::cos(a)},
                              n,
                              {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}});
    }
    for (int s = 0; s < segments; ++s) {
        std::uint32_t a = centre + 1 + s, b = a + 1;
        if (up) m.indices.insert(m.indices.end(), {centre, b, a});
        else m.indices.insert(m.indices.end(), {centre, a, b});
    }
}

MeshData sphere(int rings, int segments) {
    std::vector<glm::vec2> prof, nor;
    for (int r = 0; r <= rings; ++r) {
        float t = -kPi / 2 + kPi * float(r) / float(rings);
        prof.push_back({0.5f * std::cos(t), 0.5f * std::sin(t)});
        nor.push_back({std::cos(t), std::sin(t)});
    }
    MeshData m;
    addLathe(m, prof, nor, segments);
    return m;
}

MeshData capsule(int segments) {
    // Unit wide and unit tall: a straight middle half with flattened round ends, so a scaled capsule
    // (thin limbs) keeps rounded tips.
    std::vector<glm::vec2> prof, nor;
    const int cap = 3;
    const float r = 0.5f, half = 0.25f, capH = 0.25f;
    for (int i = 0; i <= cap; ++i) {
        float t = -kPi / 2 + (kPi / 2) * float(i) / float(cap);
        prof.push_back({r * std::cos(t), -half + capH * std::sin(t)});
        nor.push_back({std::cos(t) * capH, std::sin(t) * r});
    }
    for (int i = 0; i <= cap; ++i) {
        float t = (kPi / 2) * float(i) / float(cap);
        prof.push_back({r * std::cos(t), half + capH * std::sin(t)});
        nor.push_back({std::cos(t) * capH, std::sin(t) * r});
    }
    MeshData m;
    addLathe(m, prof, nor, segments);
    return m;
}

MeshData plank() {
    // A board lying along x with its two long top edges chamfered, so a bridge reads as separate boards
    // from the race camera. Built as a six-sided section extruded along x, closed at both ends.
    const float cy = 0.3f, cz = 0.12f; // chamfer, in units of the unit box (a plank is flat: y is thin)
    const glm::vec2 section[6] = {{-0.5f, -0.5f},    {0.5f, -0.5f},      {0.5f, 0.5f - cy},
                                  {0.5f - cz, 0.5f}, {-0.5f + cz, 0.5f}, {-0.5f, 0.5f - cy}}; // (z, y)
    MeshData m;
    for (int i = 0; i < 6; ++i) {
        glm::vec2 p = section[i], q = section[(i + 1) % 6];
        glm::vec2 e = q - p;
        glm::vec3 n = glm::normalize(glm::vec3(0, -e.x, e.y)); // outward: the section runs anticlockwise in (z, y)
        addQuad(m, {-0.5f, p.y, p.x}, {0.5f, p.y, p.x}, {0.5f, q.y, q.x}, {-0.5f, q.y, q.x}, n);
    }
    for (float x : {-0.5f, 0.5f}) {
        auto base = static_cast<std::uint32_t>(m.vertices.size());
        glm::vec3 n(x < 0 ? -1.0f : 1.0f, 0, 0);
        for (const auto& p : section) m.vertices.push_back({{x, p.y, p.x}, n, {p.x + 0.5f, p.y + 0.5f}});
        for (std::uint32_t i = 1; i + 1 < 6; ++i) m.indices.insert(m.indices.end(), {base, base + i, base + i + 1});
    }
    return m;
}

MeshData farPlank() {
    // Eight corners shared by all faces: a third of a plain box's vertices. With one normal per corner the
    // faces cannot be lit from the vertices, so the shader takes each pixel's normal from the face itself.
    // The top carries the board's texture as the near plank does; the sides take its edge rows.
    MeshData m;
    for (int i = 0; i < 8; ++i) {
        glm::vec3 p((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        m.vertices.push_back({p, glm::normalize(p), {p.x + 0.5f, 0.5f - p.z}});
    }
    // counter-clockwise from outside (x right, y up, z forward)
    m.indices = {0, 4, 6, 0, 6, 2,  // -x
                 1, 3, 7, 1, 7, 5,  // +x
                 0, 1, 5, 0, 5, 4,  // -y
                 2, 6, 7, 2, 7, 3,  // +y
                 0, 2, 3, 0, 3, 1,  // -z
                 4, 5, 7, 4, 7, 6}; // +z
    return m;
}

MeshData cylinder(int segments) {
    MeshData m;
    addLathe(m, {{0.5f, -0.5f}, {0.5f, 0.5f}}, {{1, 0}, {1, 0}}, segments);
    addDisc(m, 0.5f, 0.5f, true, segments);
    addDisc(m, -0.5f, 0.5f, false, segments);
    return m;
}

MeshData cone(int segments) {
    MeshData m;
    glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));
    addLathe(m, {{0.5f, -0.5f}, {0.0f, 0.5f}}, {n, n}, segments);
    addDisc(m, -0.5f, 0.5f, false, segments);
    return m;
}

// Turns every triangle so it winds counter-clockwise seen from the side its vertex normals point to; the
// builders above then need not get each face's order right by hand.
MeshData orient(MeshData m) {
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
    return m;
}

MeshData buildRaw(MeshKind kind) {
    switch (kind) {
    case MeshKind::Box: {
        MeshData m;
        addBox(m, glm::vec3(-0.5f), glm::vec3(0.5f));
        return m;
    }
    case MeshKind::Plank: return plank();
    case MeshKind::FarPlank: return farPlank();
    case MeshKind::Capsule: return capsule(10);
    case MeshKind::Sphere: return sphere(6, 10);
    case MeshKind::Cylinder: return cylinder(14);
    case MeshKind::Cone: return cone(10);
    case MeshKind::Quad: {
        MeshData m;
        // faces -z, towards a camera that looks along +z
        addQuad(m, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, -1});
        for (auto& v : m.vertices) v.uv = {0.5f + v.position.x, 0.5f - v.position.y};
        return m;
    }
    }
    return {};
}

} // namespace

MeshData buildMesh(MeshKind kind) { return orient(buildRaw(kind)); }

int meshCopiesPerInstance(MeshKind kind) {
    static const auto copies = [] {
        std::array<int, kMeshKindCount> c{};
        for (int k = 0; k < kMeshKindCount; ++k) {
            const auto vertices = static_cast<int>(buildRaw(static_cast<MeshKind>(k)).vertices.size());
            c[k] = std::clamp(kVerticesPerInstance / std::max(vertices, 1), 1, kMaxCopies);
        }
        return c;
    }();
    return copies[static_cast<int>(kind)];
}

MeshData repeatMesh(const MeshData& m, int copies) {
    MeshData r;
    r.vertices.reserve(m.vertices.size() * copies);
    r.indices.reserve(m.indices.size() * copies);
    for (int c = 0; c < copies; ++c) {
        const auto base = static_cast<std::uint32_t>(r.vertices.size());
        r.vertices.insert(r.vertices.end(), m.vertices.begin(), m.vertices.end());
        for (std::uint32_t i : m.indices) r.indices.push_back(base + i);
    }
    return r;
}

int drawCallsFor(MeshKind kind, int count) {
    const int copies = meshCopiesPerInstance(kind);
    return (count >= copies ? 1 : 0) + (count % copies ? 1 : 0);
}

// Cells grow from the middle outwards: the water is drawn centred under the camera, where waves need
// vertices, while towards the horizon a cell covers only a few pixels however big it is.
static float spread(float f) {
    float g = 2 * f - 1;
    return 0.5f * (0.2f * g + 0.8f * g * std::fabs(g));
}

MeshData buildGrid(int cells) {
    MeshData m;
    const int n = cells + 1;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            float fx = float(x) / float(cells), fz = float(z) / float(cells);
            m.vertices.push_back({{spread(fx), 0, spread(fz)}, {0, 1, 0}, {fx, fz}});
        }
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            std::uint32_t i0 = z * n + x, i1 = i0 + 1, i2 = i0 + n, i3 = i2 + 1;
            m.indices.insert(m.indices.end(), {i0, i2, i3, i0, i3, i1});
        }
    return m;
}

} // namespace pw
