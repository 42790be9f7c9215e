#include "updater/UpdateDownloader.h"

UpdateDownloader::UpdateDownloader(QObject *parent)
    : QObject(parent)
{
}

bool UpdateDownloader::initUpdateCheck()
{
    return false;
}

void UpdateDownloader::checkAndUpdateAppByUser()
{
}
