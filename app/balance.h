#pragma once
// `--balance`: every level played with every skill, a few seeds each, each race in a child process of this
// game on a fresh profile of its own, several at once; the races come back through their race logs and
// the report (app/balance_report.h) is written to balance.md and balance.png. The game's components are
// singletons of the process, so two races cannot share one: a race is a process.

#include "app/app.h"

#include <ostream>

namespace plankway {

// Returns the exit status: 0 with the report written, 1 when it could not be.
int runBalance(const Options& opts, std::ostream& out);

} // namespace plankway
