#pragma once

#include <functional>

// How the web API asks for the run to end and the program to start again (after logout,
// after "Knock" changed the user name): by default a queued QCoreApplication::exit(1) on
// the application's thread, which main answers by starting the program again. Tests put
// their own action in. Safe from any thread.
namespace RestartHook {

void request();
// An empty action restores the default.
void setAction(const std::function<void()> &action);

} // namespace RestartHook
