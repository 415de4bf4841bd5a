/*
 * Reads the character looks, plank skins and themes from JSON assets into one Catalog. Each JSON
 * object is wrapped in an Entry, whose readers check a field's type and fall back to a default, so
 * one bad field costs neither its entry nor the rest. A list that ends up empty gets one default
 * element. The files are found through Engine::current(), so an engine must be current when
 * loading happens. catalog() loads once and keeps the result, while loadCatalog() reads the files
 * again on each call.
 */
#include "values/catalog.h"

#include "platform/core/engine.h"
#include "platform/core/resources.h"

#include <nlohmann/json.hpp>

#include <cmath>

using nlohmann::json;
using namespace pw;

namespace content {

namespace {

// One catalogue file's entry being read: a field of the wrong type keeps the built-in value and says so,
// naming the file and the field, instead of throwing out of the catalogue.
struct Entry {
    // References, not copies: the JSON value and the path must outlive the Entry, as they do
    // within one pass of the loops in load().
    const json& j;
    const std::string& file;
    std::size_t index;

    void warn(const char* key, const char* expected) const {
        Log::warning("asset " + file + ": [" + std::to_string(index) + "]." + key + ": expected " + expected +
                     "; using the built-in value");
    }
    // An explicit null counts as absent, so it gives the default without a warning.
    const json* find(const char* key) const {
        auto it = j.find(key);
        return it == j.end() || it->is_null() ? nullptr : &*it;
    }
    std::string text(const char* key, const std::string& def) const {
        const json* v = find(key);
        if (!v) return def;
        if (!v->is_string()) {
            warn(key, "a string");
            return def;
        }
        return v->get<std::string>();
    }
    int whole(const char* key, int def) const {
        const json* v = find(key);
        if (!v) return def;
        // A number written as 5.0 is refused too, since it is stored as floating point. The upper
        // bound keeps the cast to int below from overflowing.
        if (!v->is_number_integer() || v->get<long long>() < 0 || v->get<long long>() > 1000000000) {
            warn(key, "a whole number from 0 to 1000000000");
            return def;
        }
        return static_cast<int>(v->get<long long>());
    }
    Vec3 rgb(const char* key, Vec3 def) const {
        const json* v = find(key);
        if (!v) return def;
        if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() || !(*v)[2].is_number()) {
            warn(key, "[r, g, b] numbers");
            return def;
        }
        const Vec3 c((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>());
        // A number too large for a float is refused here, because the clamp would otherwise turn
        // infinity into 1.
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
            warn(key, "[r, g, b] numbers");
            return def;
        }
        // Finite values out of range are clamped without a warning: [1.4, -0.2, 0.5] becomes [1,
        // 0, 0.5].
        return glm::clamp(c, Vec3(0), Vec3(1));
    }
};

json readJson(const std::string& path) {
    auto text = Engine::current().resources().text(path);
    if (!text) return json();
    // With exceptions off, bad text gives a discarded value, which is not an object, so callers'
    // is_object() checks skip it.
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded()) Log::warning("asset " + path + " is not valid JSON; using built-in values");
    return j;
}

Catalog load() {
    Catalog c;
    const std::string looks = "characters/looks.json";
    std::size_t n = 0;
    for (auto& j : readJson(looks)) {
        // n also counts skipped elements, so a warning names the position in the file.
        const Entry e{j, looks, n++};
        if (!j.is_object()) continue;
        CharacterLook l;
        l.name = e.text("name", "Racer");
        l.body = e.rgb("body", l.body);
        l.skin = e.rgb("skin", l.skin);
        l.legs = e.rgb("legs", l.legs);
        l.hat = e.text("hat", "none");
        l.hatColor = e.rgb("hatColor", l.hatColor);
        l.hair = e.text("hair", "short");
        l.hairColor = e.rgb("hairColor", l.hairColor);
        c.looks.push_back(l);
    }
    if (c.looks.empty()) c.looks.push_back(CharacterLook{});
    const std::string skins = "planks/skins.json";
    n = 0;
    int i = 0;
    for (auto& j : readJson(skins)) {
        const Entry e{j, skins, n++};
        if (!j.is_object()) continue;
        PlankSkin s;
        s.name = e.text("name", "Oak");
        s.color = e.rgb("color", s.color);
        s.stripe = e.rgb("stripe", s.stripe);
        s.openLevel = e.whole("openLevel", 0);
        s.price = e.whole("price", 0);
        // Only kept skins are counted, so index matches the position in c.skins: if element 1 of
        // three is not an object, element 2 gets index 1.
        s.index = i++;
        c.skins.push_back(s);
    }
    if (c.skins.empty()) c.skins.push_back(PlankSkin{});
    for (int t = 0; t < 16; ++t) {
        const std::string path = "themes/theme_" + std::to_string(t) + ".json";
        // The first missing number ends the search, so theme files must be numbered from 0 without
        // gaps.
        if (!std::filesystem::exists(Engine::current().resources().file(path))) break;
        json j = readJson(path);
        // A file that is not an object is passed over and later themes move down: with theme_1
        // broken, theme_2 lands at position 1.
        if (!j.is_object()) continue;
        const Entry e{j, path, 0};
        Theme th;
        th.name = e.text("name", "theme");
        th.groundTop = e.text("groundTop", "");
        th.groundBot = e.text("groundBot", "");
        th.water = e.text("water", "");
        th.progress = e.text("progress", "");
        th.skyTop = e.rgb("skyTop", th.skyTop);
        th.skyHorizon = e.rgb("skyHorizon", th.skyHorizon);
        th.fog = e.rgb("fog", th.fog);
        c.themes.push_back(th);
    }
    if (c.themes.empty()) c.themes.push_back(Theme{});
    return c;
}
} // namespace

Catalog loadCatalog() { return load(); }

const Catalog& catalog() {
    static const Catalog c = load();
    return c;
}

} // namespace content
