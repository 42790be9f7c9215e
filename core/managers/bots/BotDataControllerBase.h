#pragma once

#include "managers/CommandReceiver.h"

#include <QHash>
#include <QString>

class Bot;

// A command receiver that answers from the bot manager's table of bots, which it reads
// but never owns. Hung under the bot manager; core thread.
class BotDataControllerBase : public CommandReceiver
{
    Q_OBJECT

public:
    using BotTable = QHash<QString, Bot *>;

    explicit BotDataControllerBase(QObject *parent = nullptr);

    void setBots(const BotTable *bots) { m_bots = bots; }
    const BotTable *bots() const { return m_bots; }

private:
    const BotTable *m_bots = nullptr;
};
