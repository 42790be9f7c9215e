#pragma once

#include <functional>

// How the web API asks for the run to end and the program to start again (after logout,
// after "Knock" changed the user name): by default a queued QCoreApplication::exit(1) on
// the application's thread, which main answers by starting the program again. Tests put
// their own action in. Safe from any thread.
namespace RestartHook {

// Set in the environment by a launcher that starts the program again itself when it ends
// with the restart code (the local service stack): the program then does not start itself.
extern const char kParentRestartsVariable[];

void request();
// An empty action restores the default.
void setAction(const std::function<void()> &action);

} // namespace RestartHook
