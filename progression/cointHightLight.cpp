#include "progression/cointHightLight.h"

#include "platform/core/tween.h"

using namespace pw;

void cointHightLight::hightLightCoint() {
    // The home is the coin's place in the group, taken once at rest: a run that starts while another is
    // still flying must not take the coin's flying position for it, and it ends the other run first.
    if (!hasHome_) {
        home_ = transform().localPosition();
        hasHome_ = true;
    }
    tween::kill(transform());
    transform().setLocalPosition(home_);
    Ref<cointHightLight> self(this);
    tween::scale(*this, transform(), Vec3(1), 0.7f).onComplete([self] {
        auto* c = self.get();
        if (!c) return;
        // The counter may be gone (a scene change mid-flight): the coin then shrinks where it is.
        const Vec3 to = c->posEnd ? c->posEnd->position() : c->transform().position();
        tween::move(*c, c->transform(), to, 0.5f).onComplete([self] {
            auto* c2 = self.get();
            if (!c2) return;
            tween::scale(*c2, c2->transform(), Vec3(0), 0.5f).onComplete([self] {
                if (auto* c3 = self.get()) c3->transform().setLocalPosition(c3->home_);
            });
        });
    });
}
