#include "core/carriedPlank.h"

#include "core/playGame.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/components.h"
#include "values/tags.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <map>

using namespace pw;

namespace {
// A plank on the back is drawn narrower and thinner than a laid one and a little askew, so the stack reads
// as planks, edges and all, and the racer shows past it; laid, it is full size again. The skew follows
// the plank's place in the stack, so a race stays the same race.
const Vec3 kCarriedScale(0.55f, 0.55f, 0.85f);
// Planks above the racer's shoulders stand between it and the chase camera: they are drawn see-through.
constexpr int kSolidPlanks = 10;

// The see-through twin of a plank material, made once per material and shared like the material itself.
MaterialPtr twinOf(const MaterialPtr& solid, bool seeThrough) {
    static std::map<const Material*, MaterialPtr> twins, solids;
    if (!solid) return solid;
    if (!seeThrough) {
        auto it = solids.find(solid.get());
        return it == solids.end() ? solid : it->second;
    }
    if (solids.count(solid.get())) return solid; // already the twin
    MaterialPtr& twin = twins[solid.get()];
    if (!twin) {
        twin = std::make_shared<Material>(*solid);
        // Several planks lie along any line of sight through the stack: each pixel takes the veil once.
        twin->color.a = 0.45f;
        twin->tintOnce = true;
        solids[twin.get()] = solid;
    }
    return twin;
}

} // namespace

void wearOnBack(Transform& plank, int place) {
    const float skew = std::sin(static_cast<float>(place) * 2.39996f) * 7.0f; // degrees, golden-angle steps
    plank.setLocalRotation(glm::angleAxis(glm::radians(skew), Vec3(0, 1, 0)));
    plank.setLocalScale(kCarriedScale);
    if (auto* mesh = plank.object().getComponent<MeshRenderer>())
        mesh->material = twinOf(mesh->material, place >= kSolidPlanks);
}
void layFullSize(Transform& plank) {
    plank.setLocalScale(Vec3(1));
    if (auto* mesh = plank.object().getComponent<MeshRenderer>()) mesh->material = twinOf(mesh->material, false);
}

Object* stackPlank(Transform& stack, const std::string& plankTemplate, Vec3& posPreWoodPanel, float& sizeYWoodPanel,
                   bool& measureSpacing) {
    Object* plank = Engine::current().resources().instantiate(plankTemplate, &stack);
    if (!plank) return nullptr;
    auto* box = plank->getComponent<BoxCollider>();
    if (measureSpacing && box) {
        sizeYWoodPanel = 0.6f * box->bounds().size().y;
        measureSpacing = false;
    }
    if (stack.childCount() > 1) plank->transform().setLocalPosition(posPreWoodPanel + Vec3(0, sizeYWoodPanel, 0));
    if (box) box->setEnabled(false);
    posPreWoodPanel = plank->transform().localPosition();
    wearOnBack(plank->transform(), stack.childCount() - 1);
    return plank;
}

Transform* topPlank(Transform& stack) { return stack.childCount() > 0 ? stack.child(stack.childCount() - 1) : nullptr; }

void layPlank(Transform& stack, const Transform* at, Vec3& posPreWoodPanel) {
    const int count = stack.childCount();
    Transform* plank = topPlank(stack);
    if (!plank) return;
    if (count >= 2) posPreWoodPanel = stack.child(count - 2)->localPosition();
    if (at) plank->setPosition(at->position());
    plank->object().setLayer(content::kLaidPlankLayer);
    if (auto* box = plank->object().getComponent<BoxCollider>()) box->setEnabled(true);
    if (auto* pg = playGame::Instance.get())
        if (Transform* laid = pg->parentPanelWoodsBuild.get()) plank->setParent(laid, true);
    layFullSize(*plank);
}

void throwStack(Transform& stack, Vec3 forward, std::optional<Vec3> up) {
    for (Transform* plank : stack.children()) {
        auto* body = plank->object().getComponent<Rigidbody>();
        if (!body) continue;
        body->setKinematic(false);
        body->setUseGravity(true);
        if (up) body->setConstraints(RigidbodyConstraints::None);
        if (auto* box = plank->object().getComponent<BoxCollider>()) box->setTrigger(true);
        body->addImpulse(forward * static_cast<float>(Random::range(15, 20)));
        if (up) body->addImpulse(*up * 10.0f);
    }
}
