#pragma once

#include <functional>

class QWidget;

// Whether the main window is the active window, as the profile editors ask before a toast
// or before closing on an answer: the window of the asking popup, or what a test set.
// GUI thread.
class WindowActivity
{
public:
    using Check = std::function<bool(const QWidget *popup)>;

    static bool isMainWindowActive(const QWidget *popup);
    // Tests put their own answer here; an empty check restores the window's own.
    static void setCheck(Check check);
};
