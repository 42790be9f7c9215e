/*
 * Keeps the known bots as one comma-joined id list plus one JSON record per id, all in one
 * key-value database. A bot counts as known only while the list holds its id; a record alone is
 * not found by `loadAllBots`. Adding a bot or changing its keyboard ends in `botAdded`, removal in
 * `botRemoved`, and the bot manager updates its table from those signals.
 */
#include "managers/bots/BotDBController.h"

#include <QStringList>

namespace {
const QString kDatabaseName = QStringLiteral("_botManager");
const QString kBotIdsKey = QStringLiteral("_botIds");
const QChar kIdSeparator = QLatin1Char(',');
} // namespace

BotDBController::BotDBController(QObject *parent)
    : QObject(parent)
{
}

void BotDBController::openDB()
{
    m_database.setDBName(kDatabaseName, true);
}

void BotDBController::removeDB()
{
    m_database.remove();
}

bool BotDBController::isOpened() const
{
    return m_database.isOpened();
}

QSet<QString> BotDBController::botIds() const
{
    QString text;
    if (!m_database.getString(kBotIdsKey, text))
        return {};
    // An id must hold no comma, or it would read back as two. Skipping empty parts makes an empty
    // list read as no ids instead of one blank id.
    const QStringList ids = text.split(kIdSeparator, Qt::SkipEmptyParts);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

void BotDBController::saveBotIds(const QSet<QString> &ids)
{
    m_database.putString(kBotIdsKey, QStringList(ids.cbegin(), ids.cend()).join(kIdSeparator));
}

void BotDBController::addBotId(const QString &id)
{
    QSet<QString> ids = botIds();
    ids.insert(id);
    saveBotIds(ids);
}

void BotDBController::removeBotId(const QString &id)
{
    QSet<QString> ids = botIds();
    ids.remove(id);
    saveBotIds(ids);
}

void BotDBController::saveBot(const BotData &data)
{
    m_database.putJsonObject(data.id(), data.toDBJson());
}

bool BotDBController::loadBot(const QString &id, BotData *out) const
{
    QJsonObject object;
    if (!out || !m_database.getJsonObject(id, object))
        return false;
    return out->fromDBJson(object);
}

void BotDBController::addBot(const BotData &data)
{
    addBots({data});
}

void BotDBController::addBots(const QList<BotData> &bots)
{
    QSet<QString> ids = botIds();
    // The list is read and written once however many bots come in: three new bots cost one list
    // write and three record writes.
    for (const BotData &data : bots)
        ids.insert(data.id());
    saveBotIds(ids);
    for (const BotData &data : bots) {
        saveBot(data);
        emit botAdded(data);
    }
}

void BotDBController::updateKeyboard(const QString &botId, const CustomKeyboard &keyboard)
{
    if (!botIds().contains(botId))
        return;
    BotData data;
    if (!loadBot(botId, &data))
        return;
    data.setKeyboard(keyboard);
    saveBot(data);
    // A changed record goes out as `botAdded` too; the manager's `insertBot` finds the bot in its
    // table and treats it as an update.
    emit botAdded(data);
}

void BotDBController::removeBot(const QString &id)
{
    removeBotId(id);
    removeBotData(id);
    emit botRemoved(id);
}

void BotDBController::removeBotData(const QString &id)
{
    m_database.removeKey(id);
}

void BotDBController::loadAllBots(QHash<QString, BotData> *table) const
{
    if (!table)
        return;
    const QSet<QString> ids = botIds();
    for (const QString &id : ids) {
        BotData data;
        if (loadBot(id, &data))
            table->insert(id, data);
    }
}
