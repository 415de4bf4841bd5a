#pragma once
// The scene manager: scenes by name, loaded at once or over the next frames.

#include "platform/core/object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace pw {

// Scenes by name. A scene is a builder that creates its root objects. loadAsync completes on a later frame
// (at the end of the frame after the request): every root that does not survive scene loads is deleted,
// then the builder runs. Surviving objects stay.
class SceneManager {
public:
    explicit SceneManager(Engine& e) : engine_(e) {}
    using SceneBuilder = std::function<void(Engine&)>;

    void registerScene(const std::string& name, SceneBuilder b);
    [[nodiscard]] bool hasScene(const std::string& name) const { return scenes_.count(name) != 0; }

    struct LoadOp {
        std::string scene;
        float progress = 0; // 0 .. 1
        bool isDone = false;
        int framesLeft = 2;
    };
    // Starts loading; the returned operation reports progress. An unknown name logs an error and returns null.
    std::shared_ptr<const LoadOp> loadAsync(const std::string& name);
    // Loads at once (start-up, tests).
    void loadNow(const std::string& name);
    [[nodiscard]] const std::string& activeScene() const noexcept { return active_; }
    // The scene whose builder is running; a builder that throws leaves it named for the engine's report,
    // which then abandons the build.
    [[nodiscard]] const std::string& building() const noexcept { return building_; }
    void abandonBuild() { building_.clear(); }

    void frameEnd(); // called by the engine after deferred destruction

private:
    Engine& engine_;
    std::map<std::string, SceneBuilder> scenes_;
    std::shared_ptr<LoadOp> pending_;
    std::string active_;
    std::string building_;
};

} // namespace pw
