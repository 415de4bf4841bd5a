#include "progression/PlayerInfoAds.h"

#include <nlohmann/json.hpp>

std::optional<PlayerInfoAds> PlayerInfoAds::CreateFromJSON(const std::string& jsonString) {
    // No exceptions: an answer from the web is outside input and anything may come.
    const auto doc = nlohmann::json::parse(jsonString, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    PlayerInfoAds record;
    // A "country" that is not a text (a number, null) fills nothing, like a missing one.
    if (auto it = doc.find("country"); it != doc.end() && it->is_string()) record.country = it->get<std::string>();
    return record;
}
