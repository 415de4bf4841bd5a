#include "progression/setFlagCharacter.h"

#include "core/PlayerScript.h"
#include "platform/services/locale_territory.h"
#include "platform/services/web_request.h"
#include "progression/PlayerInfoAds.h"
#include "progression/infoPlayer.h"

#include <algorithm>
#include <cctype>

using namespace pw;

namespace {

// The index of a name among the flag images; -1 when there is none.
int flagIndex(const std::string& name) {
    const auto& names = infoPlayer::listStrFlag;
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

std::string lowerCase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

void setFlagCharacter::onEnable() {
    if (auto* r = rendererFlag.get()) r->object().setActive(false);
    // A new request replaces the one still under way.
    stopRoutine(request_);
    request_ = startRoutine(WaitCreatJson());
}

Routine setFlagCharacter::WaitCreatJson() {
    if (url.empty()) {
        // Answered at once, but a frame later, like a request: the racer has its own start-up by then.
        co_await nextFrame();
        startRoutine(setImage(countryOfLocale()));
        co_return;
    }
    WebRequest www = WebRequest::get(url);
    while (!www.isDone()) co_await nextFrame();
    if (www.failed()) {
        lookupFailed(www.error());
        co_return;
    }
    json = www.text();
    const auto record = PlayerInfoAds::CreateFromJSON(json);
    if (!record) {
        lookupFailed("the answer is not a JSON object");
        co_return;
    }
    country = record->country;
    startRoutine(setImage(country));
}

// Whatever went wrong, the racer flies the plain flag, and the player who set a service reads why in one
// warning (the reason, not the address: it may carry a key).
void setFlagCharacter::lookupFailed(const std::string& why) {
    showFlag();
    putFlag(flagIndex(lowerCase("Default")));
    Log::warning("URL ERROR: location service: " + why);
}

Routine setFlagCharacter::setImage(std::string url) {
    showFlag();
    // A country without an image (or none at all) leaves the cloth and the racer's flag id as they were.
    putFlag(flagIndex(lowerCase(url)));
    co_return;
}

std::string setFlagCharacter::countryOfLocale() const {
    auto it = flagOfTerritory.find(localeTerritory());
    return it == flagOfTerritory.end() ? "default" : it->second;
}

void setFlagCharacter::showFlag() {
    if (auto* r = rendererFlag.get()) r->object().setActive(true);
}

void setFlagCharacter::putFlag(int id) {
    const auto& textures = infoPlayer::listFlagTexture2d;
    if (id < 0 || id >= static_cast<int>(textures.size())) return;
    if (auto* r = rendererFlag.get()) {
        if (!r->material) r->material = makeMaterial(Vec4(1));
        r->material->setTexture("_MainTex", textures[static_cast<std::size_t>(id)]);
    }
    if (auto* player = PlayerScript::Instance.get()) player->idFlag = id;
}
