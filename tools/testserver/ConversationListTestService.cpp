/*
 * Answers two signed requests from conversation entries held per owner, with one clock stamping
 * every change. Putting or removing an entry moves the clock on and stores the new time in it, and
 * answer() picks the entries stamped after a bound: 0 for the full list, the client's own time for
 * an update. The reply carries the clock, so a client that sends it back is told what changed
 * since. The beforeAnswer hook runs once the signer is known and before entries are read, so its
 * changes are in the same reply. keptState() and restoreKeptState() carry entries, stamps and
 * clock over to another run.
 */
#include "testserver/ConversationListTestService.h"

#include "testserver/TestHttpServer.h"
#include "testserver/WebApiTestService.h"

#include <QJsonDocument>

#include <algorithm>

namespace {

const QByteArray kListPath = "/CAPI/Conversation/List/";
const QByteArray kUpdatePath = "/CAPI/Conversation/Updates/";
const QString kResultCode = QStringLiteral("ResultCode");
const QString kRequestTime = QStringLiteral("RequestTime");
const QString kConversations = QStringLiteral("Conversations");
const QString kFromTimestamp = QStringLiteral("FromTimestamp");
const QString kId = QStringLiteral("Id");
const QString kType = QStringLiteral("Type");
const QString kLastMessage = QStringLiteral("LastMessage");
const QString kDeleted = QStringLiteral("DELETED");
constexpr int kSignatureRefused = 311;
const QString kKeptClock = QStringLiteral("clock");
const QString kKeptOwners = QStringLiteral("owners");
const QString kKeptEntry = QStringLiteral("entry");
const QString kKeptChangedAt = QStringLiteral("changedAt");
const QString kKeptRemoved = QStringLiteral("removed");

// Entries are keyed by this: "anna@host" and "anna" both give "anna", so they replace each other.
QString bareId(const QJsonObject &entry)
{
    return entry.value(kId).toString().section(QLatin1Char('@'), 0, 0);
}

} // namespace

ConversationListTestService::ConversationListTestService(TestHttpServer *server,
                                                         const WebApiTestService *service)
    : service(service)
{
    // The handlers hold `this`, so the service must live as long as the server may call them.
    server->setRoute(kListPath, [this](const RecordedRequest &request) { return list(request); });
    server->setRoute(kUpdatePath, [this](const RecordedRequest &request) { return update(request); });
}

void ConversationListTestService::putConversation(const QJsonObject &entry, const QString &owner)
{
    // The clock moves before it is read, so from 1700000000000 the first entry is stamped
    // 1700000000001. Putting an id that was removed brings it back, as the whole entry is
    // replaced.
    entries[owner].insert(bareId(entry),
                          Entry{entry, QJsonDocument(entry).toJson(QJsonDocument::Compact), ++clock, false});
}

void ConversationListTestService::removeConversation(const QString &id, const QString &owner)
{
    // The id must be the bare one, since an id with its host matches no key.
    auto found = entries[owner].find(id);
    if (found == entries[owner].end())
        return;
    // The entry stays in the table as a marker, because an update can report a deletion only while
    // it is there.
    found->removed = true;
    found->changedAt = ++clock;
}

QString ConversationListTestService::stanzaText(const QString &type, const QString &from, const QString &to,
                                                const QString &id, const QString &body,
                                                const QList<QPair<QString, QString>> &keys)
{
    // The five values go in by one arg() call, so a "%1" inside the body text is not taken for a
    // placeholder.
    QString xml = QStringLiteral("<message id=\"%1\" from=\"%2\" to=\"%3\" type=\"%4\"><body>%5</body>")
                          .arg(id.toHtmlEscaped(), from.toHtmlEscaped(), to.toHtmlEscaped(), type.toHtmlEscaped(),
                               body.toHtmlEscaped());
    for (const auto &key : keys)
        xml += QStringLiteral("<body xml:lang=\"%1\">%2</body>").arg(key.first.toHtmlEscaped(), key.second.toHtmlEscaped());
    return xml + QStringLiteral("</message>");
}

ScriptedReply ConversationListTestService::list(const RecordedRequest &request) const
{
    const QString signer = service->signerOf(request.json());
    if (signer.isEmpty())
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    // The hook may put or remove conversations, so it has to run before answer() copies the
    // entries and reads the clock.
    if (beforeAnswer)
        beforeAnswer();
    return answer(signer, 0, false);
}

ScriptedReply ConversationListTestService::update(const RecordedRequest &request) const
{
    const QJsonObject body = request.json();
    const QString signer = service->signerOf(body);
    if (signer.isEmpty())
        return ScriptedReply::json({{kResultCode, kSignatureRefused}});
    bool ok = false;
    // A time sent as a JSON number reads as an empty string here and gets kBadRequest.
    const qint64 from = body.value(kFromTimestamp).toString().toLongLong(&ok);
    if (!ok)
        return ScriptedReply::json({{kResultCode, kBadRequest}});
    if (beforeAnswer)
        beforeAnswer();
    return answer(signer, from, true);
}

ScriptedReply ConversationListTestService::answer(const QString &signer, qint64 changedAfter, bool withRemoved) const
{
    // Shared entries go in first and the signer's own over them, so an own entry hides the shared
    // one of the same id even when it is marked removed.
    QHash<QString, Entry> visible = entries.value(QString());
    const QHash<QString, Entry> own = entries.value(signer);
    for (auto it = own.cbegin(); it != own.cend(); ++it)
        visible.insert(it.key(), it.value());
    // The reply as a JSON writer would write it: keys in order, no spaces.
    QByteArray body = "{\"" + kConversations.toUtf8() + "\":[";
    bool first = true;
    for (const Entry &entry : qAsConst(visible)) {
        // An entry stamped exactly at the bound is left out: a client answered with RequestTime 5
        // already has change 5, and the next one is stamped 6.
        if (entry.changedAt <= changedAfter || (entry.removed && !withRemoved))
            continue;
        if (!first)
            body += ',';
        first = false;
        if (entry.removed) {
            body += QJsonDocument(QJsonObject{{kId, entry.json.value(kId)},
                                              {kType, entry.json.value(kType)},
                                              {kLastMessage, kDeleted}})
                            .toJson(QJsonDocument::Compact);
        } else {
            body += entry.text;
        }
    }
    body += "],\"" + kRequestTime.toUtf8() + "\":\"" + QByteArray::number(clock) + "\",\"" + kResultCode.toUtf8()
            + "\":200}";
    return ScriptedReply::jsonText(body);
}

QJsonObject ConversationListTestService::keptState() const
{
    QJsonObject owners;
    for (auto owner = entries.cbegin(); owner != entries.cend(); ++owner) {
        QJsonArray kept;
        // Removed entries are kept too, so that a client can still learn of the deletion after a
        // restart.
        for (const Entry &entry : owner.value())
            kept.append(QJsonObject{{kKeptEntry, entry.json},
                                    {kKeptChangedAt, QString::number(entry.changedAt)},
                                    {kKeptRemoved, entry.removed}});
        owners.insert(owner.key(), kept);
    }
    return QJsonObject{{kKeptClock, QString::number(clock)}, {kKeptOwners, owners}};
}

bool ConversationListTestService::restoreKeptState(const QJsonObject &state)
{
    // Both checks come before the clear, so state that cannot be read leaves the held entries
    // alone.
    bool ok = false;
    const qint64 keptClock = state.value(kKeptClock).toString().toLongLong(&ok);
    if (!ok || !state.value(kKeptOwners).isObject())
        return false;
    entries.clear();
    const QJsonObject owners = state.value(kKeptOwners).toObject();
    for (auto owner = owners.constBegin(); owner != owners.constEnd(); ++owner) {
        for (const QJsonValue &value : owner.value().toArray()) {
            const QJsonObject kept = value.toObject();
            const QJsonObject json = kept.value(kKeptEntry).toObject();
            // The text is made again from the JSON, as only the JSON is kept. An entry without a
            // readable stamp gets 0, which even the full list passes over.
            entries[owner.key()].insert(bareId(json), Entry{json, QJsonDocument(json).toJson(QJsonDocument::Compact),
                                                             kept.value(kKeptChangedAt).toString().toLongLong(),
                                                             kept.value(kKeptRemoved).toBool()});
        }
    }
    // Updates asked for from a time of the earlier run still see every later change.
    clock = std::max(clock, keptClock);
    return true;
}
