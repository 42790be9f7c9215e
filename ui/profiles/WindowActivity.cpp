/*
 * Answers through a replaceable check held in a function-local static; while that is empty, the
 * popup's own window is asked, so popup must not be null.
 */
#include "profiles/WindowActivity.h"

#include <QWidget>

namespace {

WindowActivity::Check &installedCheck()
{
    static WindowActivity::Check check;
    return check;
}

} // namespace

bool WindowActivity::isMainWindowActive(const QWidget *popup)
{
    if (installedCheck())
        return installedCheck()(popup);
    return popup->window()->isActiveWindow();
}

void WindowActivity::setCheck(Check check)
{
    installedCheck() = std::move(check);
}
