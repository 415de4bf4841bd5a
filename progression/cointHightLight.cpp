#include "progression/cointHightLight.h"

#include "platform/core/tween.h"

using namespace pw;

void cointHightLight::hightLightCoint() {
    posStart_ = transform().position();
    Ref<cointHightLight> self(this);
    tween::scale(transform(), Vec3(1), 0.7f).onComplete([self] {
        auto* c = self.get();
        if (!c) return;
        // The counter may be gone (a scene change mid-flight): the coin then shrinks where it is.
        const Vec3 to = c->posEnd ? c->posEnd->position() : c->transform().position();
        tween::move(c->transform(), to, 0.5f).onComplete([self] {
            auto* c2 = self.get();
            if (!c2) return;
            tween::scale(c2->transform(), Vec3(0), 0.5f).onComplete([self] {
                if (auto* c3 = self.get()) c3->transform().setPosition(c3->posStart_);
            });
        });
    });
}
