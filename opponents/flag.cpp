#include "opponents/flag.h"

#include "opponents/aiScript.h"
#include "opponents/aiScript2.h"
#include "platform/render/components.h"
#include "progression/infoPlayer.h"

#include <vector>

using namespace pw;

void flag::awake() { Instance = Ref<flag>(this); }

void flag::setFlag(Object& ai) {
    const auto& textures = infoPlayer::listFlagTexture2d;
    if (textures.empty()) return;
    // An opponent flies a country's flag: the neutral "default" one stands for a player whose country is
    // not known, and on an opponent it would read as a missing picture.
    std::vector<int> countries;
    for (int i = 0; i < static_cast<int>(textures.size()); ++i)
        if (i >= static_cast<int>(infoPlayer::listStrFlag.size()) ||
            infoPlayer::listStrFlag[static_cast<std::size_t>(i)] != "default")
            countries.push_back(i);
    if (countries.empty()) countries.push_back(0);
    const int a = countries[static_cast<std::size_t>(Random::range(0, static_cast<int>(countries.size())))];
    if (auto* mesh = getComponent<MeshRenderer>(); mesh && mesh->material)
        mesh->material->setTexture("_MainTex", textures[static_cast<std::size_t>(a)]);
    auto* pathFinding = ai.getComponent<aiScript>();
    if (pathFinding && pathFinding->enabled()) pathFinding->idFlag = a;
    else if (auto* spline = ai.getComponent<aiScript2>()) spline->idFlag = a;
}
