#pragma once
// The country record a location service answers with: one JSON object whose member "country" names the
// caller's country. Other members are ignored.

#include <optional>
#include <string>

class PlayerInfoAds {
public:
    std::string country; // empty when the object has no "country" text

    // The record read from a JSON text; nothing when the text is not one JSON object.
    static std::optional<PlayerInfoAds> CreateFromJSON(const std::string& jsonString);
};
