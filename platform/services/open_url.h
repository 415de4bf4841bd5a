#pragma once
// Handing an address (a web page, a store page) to the desktop.
//
// The address goes to `xdg-open` as one argument of its own, never through a shell, so no character in it
// can run anything. The call returns at once: the opener runs beside the game and is reaped in the
// background.

#include <functional>
#include <string>

namespace pw {

// Opens the address through the current opener: the desktop's, unless a test or the headless runner put
// another in place. Returns false (with a warning in the log) when nothing could take the address. A
// headless engine has no desktop: with the default opener nothing is started and a warning is logged.
bool openUrl(const std::string& address);

// Starts `program address` (a bare name is searched on PATH) without a shell. False, with a warning, when it
// cannot be started. A non-zero exit of the opener is reported on stderr when it is reaped; `reaped`, when
// given, is then called on the reaping thread with the opener's wait status.
bool openUrlOnDesktop(const std::string& address, const std::string& program = "xdg-open",
                      std::function<void(int)> reaped = {});

// Replaces the opener (tests record the address; the headless runner logs it); null restores the desktop.
using UrlOpener = std::function<bool(const std::string&)>;
void setUrlOpener(UrlOpener opener);

} // namespace pw
