/*
 * Turns the JSON assets for characters, plank skins and themes into one catalog, built on first
 * use and shared from then on. Colours that an entry leaves out keep the struct's defaults, and a
 * list that ends up empty gets one default entry, so callers find at least one of each.
 */
#include "content/catalog.h"

#include "platform/core/engine.h"
#include "platform/core/resources.h"

#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace pw;

namespace content {

namespace {
// A missing key arrives here as null and gives def, as does an array of two or four numbers.
Vec3 rgb(const json& j, Vec3 def) {
    if (!j.is_array() || j.size() != 3) return def;
    return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

// Text that can't be had gives null and bad JSON a discarded value; neither yields an object to
// the loops in load(), so the defaults apply.
json readJson(const std::string& path) {
    auto text = Engine::current().resources().text(path);
    if (!text) return json();
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded()) Log::warning("asset " + path + " is not valid JSON; using built-in values");
    return j;
}

Catalog load() {
    Catalog c;
    for (auto& j : readJson("characters/looks.json")) {
        if (!j.is_object()) continue;
        CharacterLook l;
        l.name = j.value("name", "Racer");
        l.body = rgb(j.value("body", json()), l.body);
        l.skin = rgb(j.value("skin", json()), l.skin);
        l.legs = rgb(j.value("legs", json()), l.legs);
        l.hat = j.value("hat", "none");
        l.hatColor = rgb(j.value("hatColor", json()), l.hatColor);
        l.hair = j.value("hair", "short");
        l.hairColor = rgb(j.value("hairColor", json()), l.hairColor);
        c.looks.push_back(l);
    }
    if (c.looks.empty()) c.looks.push_back(CharacterLook{});
    int i = 0;
    for (auto& j : readJson("planks/skins.json")) {
        if (!j.is_object()) continue;
        PlankSkin s;
        s.name = j.value("name", "Oak");
        s.color = rgb(j.value("color", json()), s.color);
        s.stripe = rgb(j.value("stripe", json()), s.stripe);
        s.openLevel = j.value("openLevel", 0);
        s.price = j.value("price", 0);
        // Counts only the entries kept, so index matches the position in c.skins: if the second of
        // three is not an object, the third gets 1.
        s.index = i++;
        c.skins.push_back(s);
    }
    if (c.skins.empty()) c.skins.push_back(PlankSkin{});
    for (int t = 0; t < 16; ++t) {
        const std::string path = "themes/theme_" + std::to_string(t) + ".json";
        // The first gap ends the list: with files 0, 1 and 3, only 0 and 1 load.
        if (!std::filesystem::exists(Engine::current().resources().file(path))) break;
        json j = readJson(path);
        if (!j.is_object()) continue;
        Theme th;
        th.name = j.value("name", "theme");
        th.groundTop = j.value("groundTop", "");
        th.groundBot = j.value("groundBot", "");
        th.water = j.value("water", "");
        th.progress = j.value("progress", "");
        th.skyTop = rgb(j.value("skyTop", json()), th.skyTop);
        th.skyHorizon = rgb(j.value("skyHorizon", json()), th.skyHorizon);
        th.fog = rgb(j.value("fog", json()), th.fog);
        c.themes.push_back(th);
    }
    if (c.themes.empty()) c.themes.push_back(Theme{});
    return c;
}
} // namespace

// The first call needs a current engine, since load() reads through its resources.
const Catalog& catalog() {
    static const Catalog c = load();
    return c;
}

} // namespace content
