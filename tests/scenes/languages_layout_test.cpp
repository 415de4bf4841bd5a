// Every screen in every language and at every text size: no text wider or taller than its rect once it is
// laid out (text_fit.h: it may be drawn smaller, not smaller than kMinFit of its size), and no character
// that no font draws. The tables themselves: the keys of the English one, its placeholders, and nothing else.

#include "tests/support/play_scene.h"

#include "platform/core/translations.h"
#include "platform/render/fonts.h"
#include "platform/ui/text_fit.h"
#include "platform/ui/translated_text.h"
#include "platform/window/key_names.h"
#include "progression/eventLoadSceneShop.h"
#include "progression/loadItemShop.h"
#include "progression/profile_keys.h"
#include "values/languages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using namespace pw;
using pw::test::PlayScene;

namespace {

namespace fs = std::filesystem;
const fs::path kLang = fs::path(PLANKWAY_ASSET_DIR) / "lang";
constexpr int kLeftShift = 225; // the usage id of a long key name

std::string pathOf(const Object& o) {
    std::string p = o.name();
    for (const Transform* t = o.transform().parent(); t; t = t->parent()) p = t->object().name() + "/" + p;
    return p;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void everyText(Transform& t, std::vector<UiText*>& out) {
    if (auto* text = t.object().getComponent<UiText>()) out.push_back(text);
    for (Transform* c : t.children()) everyText(*c, out);
}

// The texts the game fills in while it runs, by where they sit, and what they may say.
struct Dynamic {
    const char* where; // the end of the object's path
    std::vector<std::string> keys;
};
const std::vector<Dynamic>& dynamicTexts() {
    static const std::vector<Dynamic> table = {
        {"Rank/RankSuffix", {"rank.1", "rank.2", "rank.3", "rank.n"}},
        {"/State", {"standing.finished", "standing.running", "standing.fell", "standing.out"}},
        {"PanelRace/CountDown", {"race.go"}},
        {"Switch/Value", {"settings.on", "settings.off", "settings.drag", "settings.hold"}},
        {"Buy/Price", {"upgrade.max"}},
        {"Screen/Card/Title", {"ad.double_coins", "ad.double_daily", "ad.coins_for", "ad.interstitial"}},
        {"Screen/Card/Countdown", {"ad.reward_in", "ad.closes_in"}},
    };
    return table;
}

struct Layout {
    std::string language;
    std::vector<std::string> problems;
    int checked = 0;

    void check(const UiText& t, const std::string& s) {
        if (s.empty()) return;
        ++checked;
        const auto* rt = t.object().getComponent<RectTransform>();
        if (!rt) return;
        const Vec2 box = rt->rectSize();
        const std::string where = language + " at " + std::to_string(int(UiText::sizeScale * 100)) +
                                  "%: " + pathOf(t.object()) + " \"" + s + "\"";
        for (char32_t cp : fonts::decode(s))
            if (cp != '\n' && fonts::faceFor(cp) == fonts::Face::None) problems.push_back(where + " has no glyph");
        const float px = t.shownSize();
        const bool bold = t.bold;
        const TextFit fit = fitText(fonts::drawable(s), px, box.x, box.y, t.wrap,
                                    [bold](std::string_view v, float size) { return measureText(v, size, bold); });
        if (!fit.fits) {
            float widest = 0;
            for (const TextLine& l : fit.lines) widest = std::max(widest, l.width);
            std::ostringstream why;
            why << where << " needs " << int(widest) << " x " << int(fit.px * kLineHeight * fit.lines.size()) << " at "
                << int(fit.px) << " px in " << int(box.x) << " x " << int(box.y);
            problems.push_back(why.str());
        }
    }

    void checkScreens(Engine& e) {
        const Translations& lang = e.subsystem<Translations>();
        std::vector<UiText*> texts;
        for (Object* root : e.roots()) everyText(root->transform(), texts);
        for (UiText* t : texts) {
            // A translated text is checked with the words of its key, whatever it shows this moment.
            auto* tt = t->object().getComponent<TranslatedText>();
            check(*t, tt && !tt->key.empty() ? lang.text(tt->key, {"88", "88"}) : t->text);
            const std::string path = pathOf(t->object());
            for (const Dynamic& d : dynamicTexts())
                if (endsWith(path, d.where))
                    for (const std::string& k : d.keys) check(*t, lang.text(k, {"30"}));
            if (endsWith(path, "Language/Switch/Value"))
                for (const content::Language& l : content::kLanguages) check(*t, l.name);
            // A key's row shows its name (an arrow, or words), the Space key's word or, while it waits, "Press a
            // key..."; the settings' KEYS row the two steering keys.
            const std::string shift = keyName(kLeftShift), enter = keyName(keycode::KeypadEnter);
            if (path.find("PanelKeys/") != std::string::npos && endsWith(path, "Switch/Value"))
                for (const std::string& s :
                     {lang.text("keys.press"), lang.text("key.space"), keyName(keycode::Left), shift, enter})
                    check(*t, s);
            if (endsWith(path, "Keys/Switch/Value")) check(*t, shift + " / " + enter);
        }
    }
};

class EveryScreen : public testing::TestWithParam<const char*> {};

TEST_P(EveryScreen, FitsItsTextsInEveryLanguageAtEveryTextSize) {
    const std::string code = GetParam();
    PlayScene g([&](Prefs& p) { p.setString(key::settingsLanguage, code); });
    ASSERT_TRUE(g.lobbyReady);
    ASSERT_EQ(g.w.engine.subsystem<Translations>().code(), code);
    Layout layout{code, {}};
    struct SizeBack {
        ~SizeBack() { UiText::sizeScale = 1; }
    } back;
    auto everySize = [&] {
        for (float size : {1.0f, 1.25f, 1.5f}) {
            UiText::sizeScale = size;
            layout.checkScreens(g.w.engine);
        }
        UiText::sizeScale = 1;
    };
    everySize(); // the lobby, the race, the result and lose panels, pause, settings, calendar, gift, skins
    g.w.engine.findRoot("PlayUi")
        ->transform()
        .find("PanelLobby/ShopButtons")
        ->object()
        .getComponent<eventLoadSceneShop>()
        ->loadShop(0);
    ASSERT_TRUE(g.stepUntil([] { return loadItemShop::Instance && loadItemShop::Instance->panelShopPanel; }));
    g.w.step(5);
    everySize(); // both shop pages and their tiles
    content::showNotice(g.w.engine, tr("notice.busy_title"), tr("notice.busy", {"/home/player/.local/share/plankway"}));
    everySize();
    EXPECT_GT(layout.checked, 3 * 150) << "the screens were not all there";
    for (const std::string& p : layout.problems) ADD_FAILURE() << p;
}

std::string nameOf(const testing::TestParamInfo<const char*>& info) {
    std::string s = info.param;
    for (char& c : s)
        if (c == '-') c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryScreen,
                         testing::Values("en", "de", "es", "fr", "pt-BR", "it", "pl", "tr", "ru", "ja", "ko", "zh-CN"),
                         nameOf);

std::map<std::string, std::string> readTable(const std::string& code) {
    std::ifstream in(kLang / (code + ".lang"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    auto t = Translations::parseTable(ss.str(), &error);
    EXPECT_TRUE(t) << code << ": " << error;
    return t ? std::map<std::string, std::string>(t->begin(), t->end()) : std::map<std::string, std::string>();
}

std::set<std::string> placeholders(const std::string& s) {
    std::set<std::string> out;
    static const std::regex slot("\\{[0-9]\\}");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), slot); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

// A table per language we offer, each with exactly the English keys and the same {n} in each text.
TEST(LanguageTables, EveryLanguageHasEveryKeyAndItsPlaceholders) {
    const auto english = readTable("en");
    ASSERT_GT(english.size(), 50u);
    for (const content::Language& l : content::kLanguages) {
        const auto table = readTable(l.code);
        for (const auto& [k, v] : english) {
            auto it = table.find(k);
            if (it == table.end()) {
                ADD_FAILURE() << l.code << " lacks " << k;
                continue;
            }
            EXPECT_EQ(placeholders(it->second), placeholders(v)) << l.code << " " << k;
        }
        for (const auto& [k, v] : table) EXPECT_TRUE(english.count(k)) << l.code << " has a key English lacks: " << k;
    }
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(kLang)) files.insert(entry.path().stem().string());
    EXPECT_EQ(files.size(), content::kLanguages.size()) << "a table no setting can choose, or a language without one";
}

} // namespace
