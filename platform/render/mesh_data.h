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
// A flat grid in the xz plane, 1x1, with `cells` squares along each side (the water surface).
MeshData buildGrid(int cells);

} // namespace pw
