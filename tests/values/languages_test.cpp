// Which language a locale speaks, and the codes the settings and the command line take.

#include "values/languages.h"

#include <gtest/gtest.h>

namespace {

// Checks the mapping from system locale names to shipped language codes. The region does not
// matter: pt_PT still gives pt-BR and zh_TW gives zh-CN. Unsupported or malformed names such as
// nl_NL, d3_DE or an empty string give en.
TEST(Languages, TheLocaleChoosesTheLanguageAndEnglishIsTheRest) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_AT.UTF-8", "de"}, {"fr_CA", "fr"},          {"pt_BR.UTF-8", "pt-BR"},
        {"pt_PT", "pt-BR"},    {"zh_TW.UTF-8", "zh-CN"}, {"ja_JP.eucJP", "ja"},
        {"ko", "ko"},          {"ru_RU@euro", "ru"},     {"tr_TR.UTF-8", "tr"},
        {"C", "en"},           {"POSIX", "en"},          {"", "en"},
        {"nl_NL.UTF-8", "en"}, {"C.UTF-8", "en"},        {"x", "en"},
        {"d3_DE", "en"},
    };
    for (auto [locale, language] : cases) EXPECT_EQ(content::languageOfLocale(locale), language) << locale;
}

// Case and the choice of hyphen or underscore are ignored, but the code must be complete: a bare
// "pt" gives -1.
TEST(Languages, CodesAreReadEitherWay) {
    EXPECT_EQ(content::languageIndex("pt-BR"), content::languageIndex("pt_br"));
    EXPECT_GE(content::languageIndex("ZH-cn"), 0);
    for (const char* bad : {"", "pt", "zh", "en-US", "deu", "d"}) EXPECT_EQ(content::languageIndex(bad), -1) << bad;
}

} // namespace
