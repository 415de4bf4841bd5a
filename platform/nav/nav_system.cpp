/*
 * Keeps one navigation mesh current for a level and carries the blocks of shown obstacles onto it.
 * Loading prefers a baked file whose fingerprint matches the geometry and otherwise builds; either
 * way the result goes through setMesh, which blocks the registered obstacles again. Obstacles
 * register through their enable and disable callbacks, and each remembers the box and mesh it last
 * blocked.
 */
#include "platform/nav/nav_system.h"

#include <algorithm>
#include <system_error>

namespace pw {

bool NavSystem::loadForLevel(const std::filesystem::path& levelFile, const NavGeometry& geometry) {
    const std::filesystem::path navFile = navFileFor(levelFile);
    const std::string level = levelFile.stem().string();
    std::string why;
    std::error_code ec;
    if (std::filesystem::exists(navFile, ec)) {
        if (auto mesh = NavMesh::load(navFile, &why)) {
            if (mesh->sourceFingerprint() == geometryFingerprint(geometry)) {
                setMesh(std::move(mesh));
                return true;
            }
            why = "baked from other geometry";
        }
    }
    // Logged before the build because build gets the same string for its own reason. With no baked
    // file, why is still empty and the brackets are left out.
    engine_.log().write(LogLevel::Warning, "navigation mesh for " + level + " missing or stale; building it now" +
                                               (why.empty() ? "" : " (" + why + ")"));
    auto mesh = NavMesh::build(geometry, &why);
    if (!mesh) {
        engine_.log().write(LogLevel::Error, "navigation mesh for " + level + " cannot be built: " + why);
        // Obstacles stay registered without a mesh, so the next one set receives their blocks.
        setMesh(nullptr);
        return false;
    }
    setMesh(std::move(mesh));
    return true;
}

void NavSystem::setMesh(std::shared_ptr<NavMesh> mesh) {
    mesh_ = std::move(mesh);
    ++meshSerial_;
    std::erase_if(obstacles_, [](const Ref<NavObstacle>& r) { return !r; });
    for (auto& r : obstacles_) {
        r->appliedTo_ = nullptr; // the old mesh goes with its blocks
        apply(*r);
    }
}

// The serial sits above bit 40, so serial 3 and mesh version 5 give 3 * 2^40 + 5.
std::uint64_t NavSystem::version() const noexcept { return (meshSerial_ << 40) ^ (mesh_ ? mesh_->version() : 0); }

void NavSystem::obstacleShown(NavObstacle& o) {
    if (std::find(obstacles_.begin(), obstacles_.end(), &o) == obstacles_.end()) obstacles_.emplace_back(o);
    apply(o);
}

void NavSystem::obstacleHidden(NavObstacle& o) {
    if (o.appliedTo_ && o.appliedTo_ == mesh_.get()) mesh_->setBlocked(o.applied_, false);
    o.appliedTo_ = nullptr;
    std::erase_if(obstacles_, [&](const Ref<NavObstacle>& r) { return !r || r.get() == &o; });
}

void NavSystem::apply(NavObstacle& o) {
    // Frees the stored box, not the current one, since the obstacle may have moved since it was
    // applied.
    if (o.appliedTo_ && o.appliedTo_ == mesh_.get()) mesh_->setBlocked(o.applied_, false);
    o.appliedTo_ = nullptr;
    if (!mesh_) return;
    o.applied_ = o.worldBox();
    mesh_->setBlocked(o.applied_, true);
    o.appliedTo_ = mesh_.get();
}

NavBox NavObstacle::worldBox() const {
    // The absolute scale keeps a mirrored object's box positive: size 3 at scale -2 gives 6.
    return {transform().transformPoint(center), size * glm::abs(transform().lossyScale())};
}

void NavObstacle::refresh() {
    if (isActiveAndEnabled()) engine().subsystem<NavSystem>().obstacleShown(*this);
}

void NavObstacle::onEnable() { engine().subsystem<NavSystem>().obstacleShown(*this); }

void NavObstacle::onDisable() {
    if (auto* nav = engine().findSubsystem<NavSystem>()) nav->obstacleHidden(*this);
}

} // namespace pw
