#pragma once
// The flag on the player's racer: asks where the player is, finds that country among the flag images and
// puts it on the flag; the chosen flag id goes to the racer, where the rank board takes it from.
//
// Where the player is comes from the location service at `url` when one is set. With no address (the
// default: a desktop game does not ask a third party unprompted) the territory of the system's locale is
// looked up in `flagOfTerritory` instead, and a territory without a flag gives "default". A lookup that fails
// (no answer, or an answer that is not a JSON object) flies "default" and logs one warning.
// Talks to: PlayerScript; the profile: infoPlayer::listFlagTexture2d, listStrFlag.

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/render/components.h"

#include <map>
#include <string>

class setFlagCharacter : public pw::Component {
public:
    std::string url;                                    // authored: the location service; empty asks the locale
    std::string json;                                   // the last answer
    std::string country;                                // the last country read from it
    pw::Ref<pw::MeshRenderer> rendererFlag;             // the cloth: its material's main texture shows the flag
    std::map<std::string, std::string> flagOfTerritory; // authored: "GB" -> "united kingdom"

    void onEnable() override;
    pw::Routine WaitCreatJson();
    // Puts the flag of `url` (a country text) on the cloth.
    pw::Routine setImage(std::string url);

private:
    [[nodiscard]] std::string countryOfLocale() const;
    void lookupFailed(const std::string& why);
    void showFlag();
    void putFlag(int id);
    pw::RoutineHandle request_;
};
