/*
 * Passes the parent on; the table pointer stays null until `setBots`.
 */
#include "managers/bots/BotDataControllerBase.h"

BotDataControllerBase::BotDataControllerBase(QObject *parent)
    : CommandReceiver(parent)
{
}
