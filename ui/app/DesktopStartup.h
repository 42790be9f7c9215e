#pragma once

#include <functional>

class KelvaniDesktop;

// The program's whole run as `main` performs it, callable in-process: the update relay, the
// single instance, the crash handler, the update check, the log, the desktop object and its
// event loop, and what the loop's exit code starts afterwards. Made by main (or a test that
// drives the real program) on the GUI thread; one run per process.
class DesktopStartup
{
public:
    // Runs once the application object exists and before anything reads the user's folders,
    // settings or the service's addresses: the environment may still be set here. False ends
    // the run before the desktop starts.
    using ApplicationHook = std::function<bool()>;
    // Runs once the desktop is made and wired, just before the event loop.
    using DesktopHook = std::function<void(KelvaniDesktop &)>;

    // The process's exit status when a hook ended the run.
    static constexpr int kStoppedByHook = 1;
    // The process's exit status when another instance holds the start and does not answer.
    static constexpr int kInstanceDoesNotAnswer = 3;
    // The process's exit status when no display could be opened.
    static constexpr int kNoDisplay = 4;

    void setApplicationHook(ApplicationHook hook) { m_applicationHook = std::move(hook); }
    void setDesktopHook(DesktopHook hook) { m_desktopHook = std::move(hook); }

    // The process's exit status: 0 also when the loop's exit code started a follow-up program
    // or another instance took the start; kInstanceDoesNotAnswer when one holds it silently.
    int run(int argc, char **argv);

private:
    ApplicationHook m_applicationHook;
    DesktopHook m_desktopHook;
};
