#include "opponents/flag.h"

#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "platform/render/components.h"
#include "progression/infoPlayer.h"

using namespace pw;

void flag::awake() { Instance = Ref<flag>(this); }

void flag::setFlag(Object& ai) {
    const auto& textures = infoPlayer::listFlagTexture2d;
    if (textures.empty()) return;
    const int a = Random::range(0, static_cast<int>(textures.size()));
    if (auto* mesh = getComponent<MeshRenderer>(); mesh && mesh->material)
        mesh->material->setTexture("_MainTex", textures[static_cast<std::size_t>(a)]);
    auto* pathFinding = ai.getComponent<aiScript>();
    if (pathFinding && pathFinding->enabled()) pathFinding->idFlag = a;
    else if (auto* spline = ai.getComponent<aiScript2>()) spline->idFlag = a;
}
