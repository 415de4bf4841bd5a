/*
 * Turns the command line into an Options value, or into one error message. parseOptions walks the
 * arguments once from left to right. Small helper lambdas take the value that follows an option,
 * and parseNumber and parseSize turn text into numbers. The first bad argument ends the parse with
 * nullopt. Rules that tie options together are checked after the loop, so the order in which
 * options are typed does not matter. printUsage holds the help text, written by hand beside the
 * parser, so a new option or limit has to be entered in both.
 */
#include "app/app.h"
#include "values/languages.h"
#include "values/names.h"

#include "platform/core/text.h"

#include <charconv>

namespace plankway {

namespace {

// True when the whole string is one number that fits T. from_chars skips no spaces and takes no
// plus sign, so "", " 5", "+5" and "12x" are refused, as is a value too large for T. A minus sign
// passes for a signed T alone. After "12x" `out` already holds 12, so a caller must not use it
// when this returns false.
template <class T> bool parseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// "WxH" in pixels, each side from 64 (below that no screen of the game can be laid out) to 16384.
bool parseSize(const std::string& s, int& w, int& h) {
    // Splits at the first lower-case x: "1080x1920" gives 1080 and 1920, while "10x20x30" fails
    // because "20x30" is not a number. The range is tested after both sides are stored, so w and h
    // may have changed even when the answer is false.
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    return parseNumber(s.substr(0, x), w) && parseNumber(s.substr(x + 1), h) && w >= 64 && h >= 64 && w <= 16384 &&
           h <= 16384;
}
} // namespace

// The level range, window limits and language codes are typed out here as plain text. They do not
// follow content::kLevelCount, parseSize or content::kLanguages when those change.
void printUsage(std::ostream& out) {
    out << "usage: plankway [options]\n"
           "  --help                 show this help\n"
           "  --version              print the version\n"
           "  --headless             run without a window or sound\n"
           "  --frames N             stop after N frames\n"
           "  --autoplay             the autopilot steers the player's racer\n"
           "  --races N              with --autoplay: play N races, a line each, then a summary\n"
           "  --level L              start at level L (1..50)\n"
           "  --seed S               seed the random source\n"
           "  --profile DIR          keep the saved profile in DIR\n"
           "  --screenshot FILE      render, write a PNG after --frames N frames, exit\n"
           "  --window WxH           open the window W by H pixels (64 to 16384 each), any shape\n"
           "  --check-levels [DIR]   check the level files and exit\n"
           "  --race-log FILE        with --autoplay: append one JSON line per race to FILE\n"
           "  --skill K              with --autoplay or --balance: idle (never steers), novice (plays\n"
           "                         as someone new to the game) or skilled (the default)\n"
           "  --balance              play every level with every skill on fresh profiles and write\n"
           "                         balance.md, .png and .jsonl (--level L, --skill K: only those)\n"
           "  --seeds N              with --balance: races per level and skill, seeds S..S+N-1 (6;\n"
           "                         S is --seed, 1 by default)\n"
           "  --jobs N               with --balance: races played at once (one per core)\n"
           "  --out DIR              with --balance: the folder for the report (the current one)\n"
           "  --replay FILE          play a race again from its replay (in the profile's replays/);\n"
           "                         headless it prints the race's line\n"
           "  --language CODE        speak this language (en de es fr pt-BR it pl tr ru ja ko zh-CN)\n"
           "                         for this run, over the profile's choice and the locale\n"
           "  --stats                at exit print: stats startup-ms S lobby-ms L frames N p50-ms A\n"
           "                         p95-ms B p99-ms C rss-mb M (start-up to the first frame shown, to\n"
           "                         the lobby taking input, frame-time percentiles, peak memory)\n"
           "                         scale R race-p50-ms D race-p95-ms E (the 3D scale at exit,\n"
           "                         the frame-time percentiles of race frames only)\n"
           "environment:\n"
           "  PLANKWAY_ASSETS        another data folder\n"
           "  PLANKWAY_LOCATION_URL  a web service (http or https) answering {\"country\": \"<name>\"} for the\n"
           "                         player's flag; unset, the flag follows the locale (LC_ALL, LC_MESSAGES,\n"
           "                         LANG) and nobody is asked where the player is\n";
}

// Returns the options, or nullopt with the reason in *error; `error` may be null. An option given
// twice keeps its last value. --help does not end the parse, so a mistake elsewhere on the line is
// still reported as an error.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    bool seedsGiven = false;
    auto fail = [&](const std::string& msg) -> std::optional<Options> {
        if (error) *error = msg;
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The next argument as this option's value; none when it is missing or is the next option.
        auto value = [&]() -> const std::string* {
            // A value may start with a single dash, so "--frames -5" reaches the number check and
            // is refused there by the minimum.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return nullptr;
            // Moves the loop's own index on, so the next pass starts after the value. A branch
            // must therefore call value() once and keep the pointer; a second call would swallow
            // another argument.
            return &args[++i];
        };
        // Despite the name, `min` sets the lower bound: --frames passes 0 and so accepts zero.
        auto positiveInt = [&](int& out, int min) -> bool {
            const std::string* v = value();
            return v && parseNumber(*v, out) && out >= min;
        };
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--stats") o.stats = true;
        else if (a == "--frames") {
            if (!positiveInt(o.frames, 0)) return fail("--frames needs a whole number of frames (0 or more)");
        } else if (a == "--races") {
            if (!positiveInt(o.races, 1)) return fail("--races needs a whole number of races (1 or more)");
        } else if (a == "--level") {
            // The upper bound is tested after the parse has stored the number, which the order of
            // the || ensures.
            if (!positiveInt(o.level, 1) || o.level > content::kLevelCount)
                return fail("--level needs a level number from 1 to 50");
        } else if (a == "--seed") {
            const std::string* v = value();
            // Unsigned, so from_chars refuses a minus sign instead of wrapping it round to a huge
            // seed.
            unsigned long long s = 0;
            if (!v || !parseNumber(*v, s)) return fail("--seed needs a non-negative whole number");
            o.seed = s;
        } else if (a == "--profile") {
            const std::string* v = value();
            // An empty argument, as from an unset shell variable in quotes, is present but useless
            // as a path, hence the second test.
            if (!v || v->empty()) return fail("--profile needs a folder");
            o.profileDir = *v;
        } else if (a == "--screenshot") {
            const std::string* v = value();
            if (!v || v->empty()) return fail("--screenshot needs a file name");
            o.screenshot = *v;
        } else if (a == "--window") {
            const std::string* v = value();
            if (!v || !parseSize(*v, o.windowW, o.windowH))
                return fail("--window needs a size WxH in pixels, 64 to 16384 each, such as 1080x1920 (got " +
                            (v ? "\"" + *v + "\"" : std::string("nothing")) + ")");
        } else if (a == "--race-log") {
            const std::string* v = value();
            if (!v || v->empty()) return fail("--race-log needs a file name");
            o.raceLog = *v;
        } else if (a == "--skill") {
            const std::string* v = value();
            if (!v) return fail("--skill needs idle, novice or skilled");
            o.skill = skillNamed(*v);
            if (!o.skill) return fail("--skill needs idle, novice or skilled, not '" + *v + "'");
        } else if (a == "--balance") {
            o.balance = true;
        } else if (a == "--seeds") {
            if (!positiveInt(o.seeds, 1)) return fail("--seeds needs a whole number of seeds (1 or more)");
            // Remembered apart from the number, because o.seeds has a default and its value cannot
            // tell whether the option was given.
            seedsGiven = true;
        } else if (a == "--jobs") {
            if (!positiveInt(o.jobs, 1)) return fail("--jobs needs a whole number of races (1 or more)");
        } else if (a == "--out") {
            const std::string* v = value();
            if (!v || v->empty()) return fail("--out needs a folder");
            o.outDir = *v;
        } else if (a == "--replay") {
            const std::string* v = value();
            if (!v || v->empty()) return fail("--replay needs a replay file");
            o.replay = *v;
        } else if (a == "--language") {
            const std::string* v = value();
            // -1 stands for a missing code as well as an unknown one, so both get the same
            // message.
            const int known = v ? content::languageIndex(*v) : -1;
            if (known < 0) {
                std::string codes;
                // The list comes from the table, so the message follows it when a language is
                // added. The space goes before each code but the first: "en de es".
                for (const auto& l : content::kLanguages) codes += std::string(codes.empty() ? "" : " ") + l.code;
                return fail("--language needs one of " + codes + (v ? " (not " + pw::text::escaped(*v) + ")" : ""));
            }
            // Stores the table's spelling of the code, not the text that was typed.
            o.language = content::kLanguages[static_cast<std::size_t>(known)].code;
        } else if (a == "--check-levels") {
            o.checkLevels = true;
            // The folder is optional: with "--check-levels --stats" the next argument is left for
            // the loop and checkLevelsDir keeps its default.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.checkLevelsDir = args[++i];
        } else {
            // Stray words without dashes end up here too.
            return fail("unknown argument: " + a);
        }
    }
    // From here on the whole line is known, so "--races 5 --autoplay" is as good as the reverse.
    if (o.races > 0 && !o.autoplay) return fail("--races needs --autoplay");
    if (!o.raceLog.empty() && !o.autoplay) return fail("--race-log needs --autoplay");
    if (o.skill && !o.autoplay && !o.balance) return fail("--skill needs --autoplay or --balance");
    if (o.balance && o.autoplay) return fail("--balance plays its own races: leave out --autoplay");
    // --jobs and --out need no flag of their own: a given value is at least 1 or not empty, which
    // tells it from the default.
    if (!o.balance && (seedsGiven || o.jobs > 0 || !o.outDir.empty()))
        return fail("--seeds, --jobs and --out need --balance");
    if (!o.replay.empty() && o.autoplay) return fail("--replay plays one race on its own, not with --autoplay");
    return o;
}

} // namespace plankway
