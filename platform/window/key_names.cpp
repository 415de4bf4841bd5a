#include "platform/window/key_names.h"

#include "platform/core/keyboard.h"

#include <SDL2/SDL.h>

namespace pw {

std::string keyName(int code) {
    if (code < keycode::kFirst || code >= keycode::kEnd) return "";
    // Words for the arrows would need a language; their shapes need none.
    switch (code) {
    case SDL_SCANCODE_LEFT: return "\xE2\x86\x90";
    case SDL_SCANCODE_RIGHT: return "\xE2\x86\x92";
    case SDL_SCANCODE_UP: return "\xE2\x86\x91";
    case SDL_SCANCODE_DOWN: return "\xE2\x86\x93";
    default: break;
    }
    const auto place = static_cast<SDL_Scancode>(code);
    // The layout's key is known once the video subsystem is up; before that, only the place's name.
    if (const SDL_Keycode k = SDL_GetKeyFromScancode(place); k != SDLK_UNKNOWN) {
        const char* name = SDL_GetKeyName(k);
        if (name && *name) return name;
    }
    const char* name = SDL_GetScancodeName(place);
    return name ? name : "";
}

} // namespace pw
