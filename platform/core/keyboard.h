#pragma once
// The keyboard as the game reads it: physical keys mapped to actions through a table gameplay sets.
//
// Keys are physical places on the keyboard, named by their USB HID usage ids (what SDL calls scancodes), so a
// binding stays on the same key whatever layout the system switches to; the name shown for a key is the
// current layout's (platform/window/key_names.h).
//
// Each action a player may rebind (steer left and right, the main button, pause) has one key of the table.
// Besides it a few keys are fixed: the arrows steer, Enter and keypad Enter are the main button, Escape is
// back. The fixed keys are what a player reaches for when a binding went wrong, and Escape is also what
// cancels waiting for a key, so it cannot be bound; F11 is the window's. A key of the table wins over a
// fixed one (Left bound to pause pauses and no longer steers), so no key ever does two things.
//
// A backend feeds key presses and releases in as they come and asks, once a sample, what they amount to:
// the steering held, the presses since the last sample. While the game waits for a key to bind, the next
// press is kept for it and nothing else sees it.

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace pw {

namespace keycode {
inline constexpr int A = 4, D = 7, P = 19, Return = 40, Escape = 41, Space = 44, F11 = 68, Right = 79, Left = 80,
                     KeypadEnter = 88;
inline constexpr int kFirst = 4, kEnd = 512; // the usage ids a keyboard can send
} // namespace keycode

enum class KeyAction { SteerLeft, SteerRight, Main, Pause, Back };
inline constexpr int kBindableActions = 4; // the actions before Back: those a player may rebind

class KeyBindings {
public:
    static constexpr std::array<int, kBindableActions> kDefaults = {keycode::A, keycode::D, keycode::Space, keycode::P};

    [[nodiscard]] int key(KeyAction a) const { return keys_[index(a)]; }
    // Escape, F11 and codes no keyboard sends are never bound.
    [[nodiscard]] static bool bindable(int code) {
        return code >= keycode::kFirst && code < keycode::kEnd && code != keycode::Escape && code != keycode::F11;
    }
    // Binds `code` to `a`. An action that had the key takes `a`'s old one in exchange, so no key does two
    // things and no action is left without a key. False, and nothing changes, for a key that cannot be bound
    // or an action that is not rebindable.
    bool bind(KeyAction a, int code) {
        if (!bindable(code) || index(a) >= kBindableActions) return false;
        auto* other = std::find(keys_.begin(), keys_.end(), code);
        if (other != keys_.end()) *other = keys_[index(a)];
        keys_[index(a)] = code;
        return true;
    }
    // The table as stored, held to the rules: a code that cannot be bound falls back to its action's default,
    // and a table that would then bind a key twice is the defaults altogether.
    static KeyBindings fromCodes(const std::array<int, kBindableActions>& codes) {
        KeyBindings b;
        for (int i = 0; i < kBindableActions; ++i) b.keys_[i] = bindable(codes[i]) ? codes[i] : kDefaults[i];
        for (int i = 0; i < kBindableActions; ++i)
            if (std::count(b.keys_.begin(), b.keys_.end(), b.keys_[i]) > 1) return {};
        return b;
    }
    // What a key does: the table's action first, then a fixed key's unless the table took it.
    [[nodiscard]] std::optional<KeyAction> actionOf(int code) const {
        for (int i = 0; i < kBindableActions; ++i)
            if (keys_[i] == code) return static_cast<KeyAction>(i);
        switch (code) {
        case keycode::Left: return KeyAction::SteerLeft;
        case keycode::Right: return KeyAction::SteerRight;
        case keycode::Return:
        case keycode::KeypadEnter: return KeyAction::Main;
        case keycode::Escape: return KeyAction::Back;
        default: return std::nullopt;
        }
    }
    bool operator==(const KeyBindings&) const = default;

private:
    static std::size_t index(KeyAction a) { return static_cast<std::size_t>(a); }
    std::array<int, kBindableActions> keys_ = kDefaults;
};

class Keyboard {
public:
    KeyBindings bindings;

    // A key went down (a repeat is the system's auto-repeat of a held key) or up.
    void key(int code, bool down, bool repeat = false) {
        auto held = std::find(held_.begin(), held_.end(), code);
        if (!down) {
            if (held != held_.end()) held_.erase(held);
            return;
        }
        if (repeat) return;
        if (waiting_) {
            // The key is the binding's: it steers nothing until it is pressed again.
            waiting_ = false;
            captured_ = code;
            if (held != held_.end()) held_.erase(held);
            return;
        }
        if (held == held_.end()) held_.push_back(code);
        pressed_.push_back(code);
    }
    // The window lost the keyboard: held keys would never see their release.
    void releaseAll() { held_.clear(); }

    // The next key pressed is kept for takeCaptured(): it neither steers nor presses anything.
    void captureNextKey() {
        waiting_ = true;
        captured_ = 0;
    }
    void cancelCapture() { waiting_ = false; }
    [[nodiscard]] bool capturing() const { return waiting_; }
    // The key pressed since captureNextKey(), once; 0 while none was.
    int takeCaptured() { return std::exchange(captured_, 0); }

    struct Read {
        float steer = 0; // -1, 0 or 1
        bool main = false, pause = false, back = false;
    };
    // What the keys amount to since the previous read: the held steering now, the presses in between.
    Read read() {
        Read r;
        for (int code : held_) {
            const auto a = bindings.actionOf(code);
            if (a == KeyAction::SteerLeft) r.steer -= 1;
            if (a == KeyAction::SteerRight) r.steer += 1;
        }
        r.steer = std::clamp(r.steer, -1.0f, 1.0f);
        for (int code : pressed_) {
            const auto a = bindings.actionOf(code);
            r.main = r.main || a == KeyAction::Main;
            r.pause = r.pause || a == KeyAction::Pause;
            r.back = r.back || a == KeyAction::Back;
        }
        pressed_.clear();
        return r;
    }

private:
    std::vector<int> held_;
    std::vector<int> pressed_;
    bool waiting_ = false;
    int captured_ = 0;
};

} // namespace pw
