#pragma once
// The navigation service of the engine: holds the current level's mesh and the obstacles standing on it.
//
//   auto& nav = engine.subsystem<NavSystem>();
//   nav.loadForLevel(levelFile, geometry);   // the baked <level>.nav, or a build with a warning
//   agent.setDestination(finish);

#include "platform/core/engine.h"
#include "platform/nav/nav_mesh.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace pw {

class NavObstacle;

class NavSystem : public Subsystem {
public:
    explicit NavSystem(Engine& engine) : engine_(engine) {}

    // Loads <level>.nav beside the level file when it was baked from `geometry`. Else, or
    // when that file is rejected, builds the mesh from the geometry and warns
    // "navigation mesh for <level> missing or stale; building it now" (with the reason for a rejected file).
    // Returns false only when no mesh could be had at all (logged as an error); the old mesh is then dropped.
    bool loadForLevel(const std::filesystem::path& levelFile, const NavGeometry& geometry);

    // Replaces the mesh; the obstacles now shown block it at once. Agents re-plan on their next step.
    void setMesh(std::shared_ptr<NavMesh> mesh);
    [[nodiscard]] NavMesh* mesh() noexcept { return mesh_.get(); }
    [[nodiscard]] std::shared_ptr<NavMesh> sharedMesh() const { return mesh_; }

    // Changes whenever the walkable set changes (mesh replaced, obstacle shown or hidden); agents compare it.
    [[nodiscard]] std::uint64_t version() const noexcept;

    // Called by NavObstacle when it is shown / hidden.
    void obstacleShown(NavObstacle& o);
    void obstacleHidden(NavObstacle& o);

private:
    void apply(NavObstacle& o);

    Engine& engine_;
    std::shared_ptr<NavMesh> mesh_;
    std::uint64_t meshSerial_ = 0;
    std::vector<Ref<NavObstacle>> obstacles_;
};

// A box that blocks the navigation polygons it covers while its object is shown, and frees them when it is
// hidden, so that hiding it lets a new path search take the way it closed. Axis-aligned in world space:
// the centre is local to the object, the size is scaled by the object's scale, its rotation is ignored.
// It blocks where it stood when shown; call refresh() after moving a shown obstacle.
class NavObstacle : public Component {
public:
    Vec3 center{0};
    Vec3 size{1};

    [[nodiscard]] NavBox worldBox() const;
    void refresh();

    void onEnable() override;
    void onDisable() override;

private:
    friend class NavSystem;
    NavBox applied_;
    NavMesh* appliedTo_ = nullptr; // the mesh holding our block, so hiding frees the same polygons
};

} // namespace pw
