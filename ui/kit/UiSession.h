#pragma once

#include <QString>

class UISetting;

// The interface's copies of the signed-in user's name, token and hash method, for widgets
// that make requests of their own. Written only by the main window's answer dispatch; read
// on the GUI thread. The token is a secret: it is never logged or shown.
class UiSession
{
public:
    static QString uiUserName();
    static QString uiToken();
    static QString uiHashMethod();
    static void set(const UISetting &setting);
};
