#include "runtime/ServerClockNotice.h"

ServerClockNotice *ServerClockNotice::instance()
{
    // Never destroyed: a widget may still listen while the application object goes.
    static ServerClockNotice *notice = new ServerClockNotice;
    return notice;
}

void ServerClockNotice::announce(qint64 change)
{
    emit moved(change);
}
