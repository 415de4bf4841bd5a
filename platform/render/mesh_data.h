#pragma once
// Procedural unit meshes for the renderer. Triangles wind counter-clockwise seen from outside (in the
// right-handed sense of the math; the renderer sets the front face to match its mirrored projection).

#include "platform/render/components.h"

#include <cstdint>
#include <vector>

namespace pw {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Every kind fits in the unit cube centred on the origin (size 1 along each axis).
MeshData buildMesh(MeshKind kind);
// A software rasterizer pays for each GL instance about what forty vertices cost, which for a box of
// 24 is most of its bill. So every mesh is uploaded as several copies in one buffer, and one GL instance
// draws that many objects. Small meshes get many copies, large ones few.
int meshCopiesPerInstance(MeshKind kind);
MeshData repeatMesh(const MeshData& m, int copies);
// The GL draw calls that `count` objects of one mesh take: one for the whole instances, one for the rest.
int drawCallsFor(MeshKind kind, int count);
// A flat grid in the xz plane, 1x1, with `cells` squares along each side (the water surface).
MeshData buildGrid(int cells);

} // namespace pw
