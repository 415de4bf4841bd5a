// The unit meshes: inside the unit cube, every face turned outwards and wound to match its normal, and
// (for the solids) closed, so no camera angle looks into one.

#include "platform/render/mesh_data.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace pw {
namespace {

TEST(UnitMeshes, FitTheUnitCubeAndFaceOutwards) {
    struct Case {
        MeshKind kind;
        const char* name;
        bool closed;
    };
    const Case cases[] = {{MeshKind::Box, "box", true},
                          {MeshKind::Plank, "plank", true},
                          {MeshKind::Capsule, "capsule", true},
                          {MeshKind::Sphere, "sphere", true},
                          {MeshKind::Cylinder, "cylinder", true},
                          {MeshKind::Cone, "cone", true},
                          {MeshKind::FarPlank, "far plank", true},
                          {MeshKind::Quad, "quad", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData m = buildMesh(c.kind);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(lo, glm::vec3(-0.5001f)))) << lo.x << " " << lo.y << " " << lo.z;
        EXPECT_TRUE(glm::all(glm::lessThanEqual(hi, glm::vec3(0.5001f)))) << hi.x << " " << hi.y << " " << hi.z;

        // Closed: every edge (by position) is shared by triangles running it both ways.
        auto key = [](glm::vec3 p) {
            return std::make_tuple(int(std::lround(p.x * 1e4f)), int(std::lround(p.y * 1e4f)),
                                   int(std::lround(p.z * 1e4f)));
        };
        std::map<std::pair<decltype(key({})), decltype(key({}))>, int> edges;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                      d = m.vertices[m.indices[i + 2]].position;
            glm::vec3 face = glm::cross(b - a, d - a);
            if (glm::length(face) < 1e-9f) continue; // the poles of a sphere
            glm::vec3 centroid = (a + b + d) / 3.0f;
            if (c.kind != MeshKind::Quad) {
                EXPECT_GT(glm::dot(face, centroid), 0.0f) << "a face turned inwards";
            }
            const glm::vec3 tri[3] = {a, b, d};
            for (int k = 0; k < 3; ++k) {
                auto p = key(tri[k]), q = key(tri[(k + 1) % 3]);
                if (p == q) continue;
                edges[{p, q}] += 1;
            }
        }
        if (!c.closed) continue;
        int open = 0;
        for (const auto& [e, n] : edges)
            if (edges.count({e.second, e.first}) == 0) ++open;
        EXPECT_EQ(open, 0) << "edges with a face on one side only";
    }
}

// One GL instance draws several objects: copy c of the mesh must use only its own vertices, in the same
// order, so the shader can tell the object from the vertex number; and the draw calls the renderer
// counts must be the ones the device makes (whole instances, then the rest).
TEST(UnitMeshes, CopiesForOneInstanceAreWholeAndSeparate) {
    for (int k = 0; k < kMeshKindCount; ++k) {
        const auto kind = static_cast<MeshKind>(k);
        SCOPED_TRACE(k);
        const MeshData one = buildMesh(kind);
        const int copies = meshCopiesPerInstance(kind);
        ASSERT_GE(copies, 1);
        const MeshData many = repeatMesh(one, copies);
        ASSERT_EQ(many.vertices.size(), one.vertices.size() * copies);
        ASSERT_EQ(many.indices.size(), one.indices.size() * copies);
        const auto nv = static_cast<std::uint32_t>(one.vertices.size());
        for (std::size_t i = 0; i < many.indices.size(); ++i) {
            const std::size_t copy = i / one.indices.size();
            ASSERT_EQ(many.indices[i], one.indices[i % one.indices.size()] + copy * nv);
        }
        EXPECT_EQ(many.vertices.back().position, one.vertices.back().position);

        EXPECT_EQ(drawCallsFor(kind, 0), 0);
        EXPECT_EQ(drawCallsFor(kind, 1), 1);
        EXPECT_EQ(drawCallsFor(kind, copies), 1);
        EXPECT_EQ(drawCallsFor(kind, copies * 3), 1);
        EXPECT_EQ(drawCallsFor(kind, copies * 3 + 1), copies == 1 ? 1 : 2);
    }
    // Small meshes share an instance among many objects; that is the point of the copies.
    EXPECT_GE(meshCopiesPerInstance(MeshKind::FarPlank), 32);
    EXPECT_GE(meshCopiesPerInstance(MeshKind::Box), 32);
}

} // namespace
} // namespace pw
