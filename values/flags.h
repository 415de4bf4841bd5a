#pragma once
// The player's flag: the address it asks and the flag each locale territory flies.

#include <map>
#include <string>

namespace content {

// The address the player's flag asks: PLANKWAY_LOCATION_URL when set, else the tuning's.
std::string locationUrl();
// Our flag image name for each locale territory we have a flag for ("GB" -> "united kingdom").
const std::map<std::string, std::string>& territoryFlags();

} // namespace content
