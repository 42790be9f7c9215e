#include "managers/landing/LandingManager.h"

LandingManager::LandingManager(QObject *parent)
    : AbstractManager(parent)
{
}
