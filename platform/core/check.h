#pragma once
// Contract checks that stay on in every build. A broken contract (a null reference followed, a parent
// cycle, a layer out of range) logs one error with the file and line of the check and returns safely from
// the calling function: a developer sees it at once (the test fixture fails a test on an error it did
// not declare), a player sees at most the log line.
//
//   PW_CHECK(parent != this);             // returns from a void function
//   PW_CHECK(index < size(), nullptr);    // returns the value after the condition
//
// A check is for calls the engine's contract rules out, never for bad data from files: those get their own
// error naming the file and the field.

namespace pw {
// Logs "check failed: <condition> (<file>:<line>)" as an error through the running engine's log (stderr
// when no engine runs). Out of line and cold, so a check costs one branch where it passes.
[[gnu::cold]] void checkFailed(const char* file, int line, const char* condition) noexcept;
} // namespace pw

#define PW_CHECK(condition, ...)                                                                                       \
    do {                                                                                                               \
        if (!(condition)) [[unlikely]] {                                                                               \
            ::pw::checkFailed(__FILE__, __LINE__, #condition);                                                         \
            return __VA_ARGS__;                                                                                        \
        }                                                                                                              \
    } while (0)
