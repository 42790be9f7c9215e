#pragma once

#include "model/entity/BotData.h"
#include "model/entity/CustomKeyboard.h"
#include "runtime/DataBase.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

// The store of known bots: the list of their ids and each one's record, in the encrypted
// database "_botManager". A member of the bot manager; core thread. Every operation but
// openDB assumes the database is open and quietly does nothing when it is not.
class BotDBController : public QObject
{
    Q_OBJECT

public:
    explicit BotDBController(QObject *parent = nullptr);

    void openDB();
    // Deletes the open database.
    void removeDB();
    bool isOpened() const;

    QSet<QString> botIds() const;
    void saveBotIds(const QSet<QString> &ids);
    void addBotId(const QString &id);
    void removeBotId(const QString &id);

    void saveBot(const BotData &data);
    bool loadBot(const QString &id, BotData *out) const;
    // Lists the bot and stores its record; announces it with `botAdded`.
    void addBot(const BotData &data);
    // The same for each, with one write of the list for all of them.
    void addBots(const QList<BotData> &bots);
    // Changes the keyboard of a listed bot whose record reads back; otherwise nothing.
    void updateKeyboard(const QString &botId, const CustomKeyboard &keyboard);
    void removeBot(const QString &id);
    // Every listed bot whose record reads back, by id; the others are skipped.
    void loadAllBots(QHash<QString, BotData> *table) const;

signals:
    void botAdded(BotData data);
    void botRemoved(QString id);

private:
    void removeBotData(const QString &id);

    DataBase m_database;
};
