/*
 * Hands a living player's contact with a bridge edge to liftOntoEdge; unlike outer, it asks for no
 * jump and sets no trigger.
 */
#include "core/outerBridge.h"

#include "core/PlayerScript.h"
#include "core/outer.h"
#include "values/tags.h"

using namespace pw;

void outerBridge::onCollisionEnter(const Collision& c) {
    if (!c.collider || !c.collider->object().compareTag(tag::Player)) return;
    auto* racer = PlayerScript::Instance.get();
    if (!racer || racer->isDie) return;
    if (!(c.normal.y > -0.3f)) return;
    liftOntoEdge(*racer, c, 0.5f, posLayerCollision, posClimb);
}
