// Building a navigation mesh from a level's walkable boxes with Recast, into one Detour tile.
//
// One tile is enough for our levels (a few hundred units across) and keeps the baked file a single blob
// that loads with one init call. Runtime changes are made through polygon flags, never by rebuilding.

#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_internal.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace pw {
namespace {

// Owners for Recast's heap objects, freed on every exit path.
struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T> using RcPtr = std::unique_ptr<T, RecastFree>;

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// The top face of every box as two triangles wound so their normal points up (Recast's walkable test).
void topFaces(const NavGeometry& g, std::vector<float>& verts, std::vector<int>& tris) {
    for (const NavBox& b : g.walkable) {
        const Vec3 h = glm::abs(b.size) * 0.5f;
        const float y = b.center.y + h.y;
        const float x0 = b.center.x - h.x, x1 = b.center.x + h.x;
        const float z0 = b.center.z - h.z, z1 = b.center.z + h.z;
        const int base = static_cast<int>(verts.size() / 3);
        const float quad[12] = {x0, y, z0, x1, y, z0, x1, y, z1, x0, y, z1};
        verts.insert(verts.end(), quad, quad + 12);
        const int t[6] = {base, base + 2, base + 1, base, base + 3, base + 2};
        tris.insert(tris.end(), t, t + 6);
    }
}

} // namespace

std::shared_ptr<NavMesh> NavMesh::build(const NavGeometry& geometry, std::string* error) {
    std::string why;
    std::string* err = error ? error : &why;
    if (geometry.walkable.empty()) {
        fail(err, "navigation geometry has no walkable box");
        return nullptr;
    }
    if (!(geometry.agentRadius > 0) || !(geometry.agentHeight > 0)) {
        fail(err, "navigation agent radius and height must be positive");
        return nullptr;
    }

    std::vector<float> verts;
    std::vector<int> tris;
    topFaces(geometry, verts, tris);
    const int nverts = static_cast<int>(verts.size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);

    rcConfig cfg{};
    cfg.cs = nav_detail::cellSizeFor(geometry.agentRadius);
    cfg.ch = nav_detail::kCellHeight;
    cfg.walkableSlopeAngle = 45.0f;
    cfg.walkableHeight = static_cast<int>(std::ceil(geometry.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(nav_detail::kClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(geometry.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 4; // keeps short corridor pieces; isolated specks are still dropped
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    cfg.bmin[1] -= 1.0f;
    cfg.bmax[1] += geometry.agentHeight + 1.0f;
    // One spare cell around the boxes, so the grid's border never clips the outermost ones.
    for (int axis : {0, 2}) {
        cfg.bmin[axis] -= cfg.cs;
        cfg.bmax[axis] += cfg.cs;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        fail(err, "navigation build: cannot allocate the height field");
        return nullptr;
    }
    std::vector<unsigned char> triAreas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, triAreas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), triAreas.data(), ntris, *solid,
                              cfg.walkableClimb)) {
        fail(err, "navigation build: rasterising the walkable boxes failed");
        return nullptr;
    }
    // No ledge filter: every box edge is a drop to the water, and erosion by the radius already keeps agents
    // off it; the filter would eat one more cell from each side of every corridor.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        fail(err, "navigation build: compacting the height field failed");
        return nullptr;
    }
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        fail(err, "navigation build: erosion failed");
        return nullptr;
    }
    // Obstacle ground becomes its own area, so its polygons end at the box's edges.
    for (const NavBox& o : geometry.obstacles) {
        const Vec3 h = glm::abs(o.size) * 0.5f;
        const float bmin[3] = {o.center.x - h.x, o.center.y - h.y - geometry.agentHeight, o.center.z - h.z};
        const float bmax[3] = {o.center.x + h.x, o.center.y + h.y + nav_detail::kClimb, o.center.z + h.z};
        rcMarkBoxArea(&ctx, bmin, bmax, nav_detail::kAreaObstacle, *chf);
    }
    if (!rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        fail(err, "navigation build: region partition failed");
        return nullptr;
    }
    RcPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        fail(err, "navigation build: contours failed");
        return nullptr;
    }
    if (cset->nconts == 0) {
        fail(err, "navigation geometry leaves no walkable area (boxes narrower than the agent?)");
        return nullptr;
    }
    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        fail(err, "navigation build: polygon mesh failed");
        return nullptr;
    }
    RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        fail(err, "navigation build: detail mesh failed");
        return nullptr;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->areas[i] =
            pmesh->areas[i] == nav_detail::kAreaObstacle ? nav_detail::kAreaObstacle : nav_detail::kAreaGround;
        pmesh->flags[i] = nav_detail::kFlagWalk;
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = geometry.agentHeight;
    params.walkableRadius = geometry.agentRadius;
    params.walkableClimb = nav_detail::kClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* raw = nullptr;
    int rawSize = 0;
    if (!dtCreateNavMeshData(&params, &raw, &rawSize)) {
        fail(err, "navigation build: the mesh is too large for one tile or empty");
        return nullptr;
    }
    std::vector<unsigned char> data(raw, raw + rawSize);
    dtFree(raw);

    auto mesh = std::make_shared<NavMesh>();
    mesh->sourceFingerprint_ = geometryFingerprint(geometry);
    mesh->agentRadius_ = geometry.agentRadius;
    mesh->agentHeight_ = geometry.agentHeight;
    mesh->cellSize_ = cfg.cs;
    if (!mesh->adopt(std::move(data), err)) return nullptr;
    return mesh;
}

} // namespace pw
