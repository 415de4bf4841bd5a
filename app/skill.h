#pragma once
// How well the autopilot plays: `idle` never steers (a player who only presses the panels' buttons),
// `novice` plays as someone new to the game, `skilled` follows the level's route as well as it can.

#include <optional>
#include <string_view>

namespace plankway {

enum class Skill { Idle, Novice, Skilled };

inline constexpr Skill kSkills[] = {Skill::Idle, Skill::Novice, Skill::Skilled};

[[nodiscard]] constexpr const char* skillName(Skill s) {
    switch (s) {
    case Skill::Idle: return "idle";
    case Skill::Novice: return "novice";
    case Skill::Skilled: break;
    }
    return "skilled";
}

[[nodiscard]] inline std::optional<Skill> skillNamed(std::string_view name) {
    for (Skill s : kSkills)
        if (name == skillName(s)) return s;
    return std::nullopt;
}

} // namespace plankway
