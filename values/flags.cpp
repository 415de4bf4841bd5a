// The player's flag: where it asks, and which of our flags each locale territory flies.
#include "values/flags.h"
#include "values/tuning.h"

#include <cstdlib>

namespace content {

std::string locationUrl() {
    if (const char* env = std::getenv("PLANKWAY_LOCATION_URL"); env && *env) return env;
    return tuning().locationUrl;
}

const std::map<std::string, std::string>& territoryFlags() {
    // Every country of assets/flag, by its two-letter territory code.
    static const std::map<std::string, std::string> table = {
        {"AR", "argentina"},      {"AT", "austria"},  {"AU", "australia"},   {"BE", "belgium"},
        {"BR", "brazil"},         {"CA", "canada"},   {"CH", "switzerland"}, {"CL", "chile"},
        {"CN", "china"},          {"CO", "colombia"}, {"DE", "germany"},     {"DK", "denmark"},
        {"EG", "egypt"},          {"ES", "spain"},    {"FI", "finland"},     {"FR", "france"},
        {"GB", "united kingdom"}, {"GR", "greece"},   {"ID", "indonesia"},   {"IE", "ireland"},
        {"IN", "india"},          {"IT", "italy"},    {"JP", "japan"},       {"KR", "south korea"},
        {"MX", "mexico"},         {"NG", "nigeria"},  {"NL", "netherlands"}, {"NO", "norway"},
        {"PL", "poland"},         {"PT", "portugal"}, {"RU", "russia"},      {"SE", "sweden"},
        {"TH", "thailand"},       {"TR", "turkey"},   {"UA", "ukraine"},     {"US", "united states"},
        {"VN", "vietnam"},
    };
    return table;
}

} // namespace content
