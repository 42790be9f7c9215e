/*
 * Holds one process-wide UISetting, built on first use; set replaces it whole, and until then the
 * getters read a default-built one.
 */
#include "kit/UiSession.h"

#include "model/conversation/UISetting.h"

namespace {

UISetting &copies()
{
    static UISetting setting;
    return setting;
}

} // namespace

QString UiSession::uiUserName()
{
    return copies().userName();
}

QString UiSession::uiToken()
{
    return copies().token();
}

QString UiSession::uiHashMethod()
{
    return copies().hashMethod();
}

void UiSession::set(const UISetting &setting)
{
    copies() = setting;
}
