#include "platform/core/scene_manager.h"

#include "platform/core/engine.h"
#include "platform/storage/prefs.h"

namespace pw {

void SceneManager::registerScene(const std::string& name, SceneBuilder b) { scenes_[name] = std::move(b); }

std::shared_ptr<const SceneManager::LoadOp> SceneManager::loadAsync(const std::string& name) {
    if (!hasScene(name)) {
        engine_.log().write(LogLevel::Error, "no scene \"" + name + "\"");
        return nullptr;
    }
    pending_ = std::make_shared<LoadOp>();
    pending_->scene = name;
    return pending_;
}

void SceneManager::loadNow(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        engine_.log().write(LogLevel::Error, "no scene \"" + name + "\"");
        return;
    }
    if (engine_.inFrame()) {
        // Deleting the scene now would pull objects from under the running frame: finish it first.
        pending_ = std::make_shared<LoadOp>();
        pending_->scene = name;
        pending_->framesLeft = 1;
        return;
    }
    engine_.clearScene();
    // Between scenes a stall does not show: fold the store's log in here.
    engine_.prefs().maintenance();
    active_ = name;
    Engine::BuildScope scope(engine_);
    SceneBuilder b = it->second;
    building_ = name;
    b(engine_);
    building_.clear();
}

void SceneManager::frameEnd() {
    if (!pending_) return;
    auto op = pending_;
    if (--op->framesLeft > 0) {
        op->progress = 0.5f;
        return;
    }
    pending_.reset();
    loadNow(op->scene);
    op->progress = 1.0f;
    op->isDone = true;
}

} // namespace pw
