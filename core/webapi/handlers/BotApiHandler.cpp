/*
 * Sends bot requests and routes their outcomes. The open-profile and forward-detail procedures are
 * handled here; the others go through three child starters, whose signals are passed on unchanged.
 * Forward details run through a queue: the current entry's request is sent, and its reply or
 * failure calls finish() so that the queue can go on. One reply also answers the waiting entries
 * that name the same bot, which are taken out before finish() and so need no request of their own.
 */
#include "webapi/handlers/BotApiHandler.h"

#include "model/conversation/ConversationType.h"
#include "model/entity/CustomKeyboard.h"
#include "model/message/BotAddress.h"
#include "model/message/MessageEnums.h"
#include "webapi/ApiKeys.h"
#include "webapi/ApiResultCode.h"
#include "webapi/ApiTrace.h"
#include "webapi/handlers/BotArchiveApiHandler.h"
#include "webapi/handlers/BotDataAndAddApiHandler.h"
#include "webapi/handlers/BotDataApiHandler.h"

namespace {

const QChar JidSeparator = QLatin1Char('@');

// The bot part of a forward origin: the id before the first separator, whatever domain
// follows it.
QString bareBotId(const QString &forwardUserId)
{
    // For example, "news@host" gives "news"; an id without a separator comes back whole.
    return forwardUserId.section(JidSeparator, 0, 0);
}

} // namespace

BotApiHandler::BotApiHandler(QObject *parent)
    : ApiStarterBase(parent)
    , botDataApiHandler(new BotDataApiHandler)
    , botArchiveApiHandler(new BotArchiveApiHandler)
    , botDataAndAddApiHandler(new BotDataAndAddApiHandler)
    , m_forwardDetails([this](const MessageForwardInfo &info) {
        emit start(ApiProcedure::BotGetDataAsForwardDetail,
                   {{ApiKeys::BotID, BotAddress::completeBotId(info.forwardUserId())}});
    })
{
    // The order of adoption is the order in which outcomes are handed down.
    addChildApiStarter(botDataApiHandler);
    addChildApiStarter(botArchiveApiHandler);
    addChildApiStarter(botDataAndAddApiHandler);

    connect(botDataApiHandler, &BotDataApiHandler::botDataReceived, this,
            &BotApiHandler::botDataReceived);
    connect(botArchiveApiHandler, &BotArchiveApiHandler::botArchiveReceived, this,
            &BotApiHandler::botArchiveReceived);
    connect(botDataAndAddApiHandler, &BotDataAndAddApiHandler::botDataToAddReceived, this,
            &BotApiHandler::botDataToAddReceived);
}

void BotApiHandler::startBotData(const QString &botId)
{
    botDataApiHandler->startApiRequest(botId);
}

void BotApiHandler::startBotDataAndAdd(const QString &botId)
{
    botDataAndAddApiHandler->startApiRequest(botId);
}

void BotApiHandler::startBotArchive(const MessageRequest &request)
{
    // A request for another conversation type is dropped here without any response.
    if (request.type() != MessageMajorType::Bot)
        return;
    botArchiveApiHandler->startApiRequest(
        ArchiveCall(request.conversationId(), request.fromMessageId(), request.count()));
}

void BotApiHandler::clearArchiveReplacements()
{
    botArchiveApiHandler->clearArchiveReplacements();
}

void BotApiHandler::startBotOpenProfile(const QString &botId)
{
    emit start(ApiProcedure::BotOpenProfile, {{ApiKeys::BotID, botId}});
}

void BotApiHandler::requestForwardDetails(const MessageForwardInfo &info)
{
    if (info.forwardGroupType() == ConversationType::Bot)
        m_forwardDetails.enter(info);
}

void BotApiHandler::processReply(ApiProcedure::Type procedure, QJsonObject replyObject)
{
    switch (procedure) {
    case ApiProcedure::BotOpenProfile:
        processBotOpenProfileReply(replyObject);
        break;
    case ApiProcedure::BotGetDataAsForwardDetail:
        processForwardDetailsReply(replyObject);
        break;
    default:
        ApiStarterBase::processReply(procedure, replyObject);
        break;
    }
}

void BotApiHandler::result(ApiProcedure::Type procedure, int resultCode)
{
    // Success is left to processReply(), which finishes the forward-detail entry itself; finishing
    // it here as well would end the next entry too early. A failed profile request ends here
    // without a response.
    if (resultCode == ApiResultCode::Success || procedure == ApiProcedure::BotOpenProfile)
        return;
    if (procedure == ApiProcedure::BotGetDataAsForwardDetail) {
        // Waiting details of the same bot stay queued: each is asked for in turn.
        m_forwardDetails.finish();
        return;
    }
    ApiStarterBase::result(procedure, resultCode);
}

void BotApiHandler::processBotOpenProfileReply(const QJsonObject &reply)
{
    BotData bot;
    // A reply that holds no readable bot ends without a response.
    if (!BotIdQueueApiStarter::readBot(ApiProcedure::BotOpenProfile, reply, bot))
        return;
    // A profile shows the bot, not a keyboard to press.
    bot.setKeyboard(CustomKeyboard());
    emit commandResponse(CMD_BotOpenProfile, QVariant::fromValue(bot));
}

void BotApiHandler::processForwardDetailsReply(const QJsonObject &reply)
{
    BotData bot;
    // isBusy() is checked first because current() is used below: a reply that comes while no entry
    // is in work is matched to nothing.
    if (m_forwardDetails.isBusy()
        && BotIdQueueApiStarter::readBot(ApiProcedure::BotGetDataAsForwardDetail, reply, bot)) {
        // With bot A current and A, B, A waiting, both waiting A entries are taken out and
        // answered from this reply, and only B is left to ask for. The domain is cut off before
        // the comparison with bot.id().
        const QList<MessageForwardInfo> sameBot = m_forwardDetails.takeWaiting(
            [&bot](const MessageForwardInfo &waiting) { return bareBotId(waiting.forwardUserId()) == bot.id(); });
        emit respondForwardDetailToUI(m_forwardDetails.current(), bot);
        for (const MessageForwardInfo &waiting : sameBot)
            emit respondForwardDetailToUI(waiting, bot);
    }
    // Also reached when the reply could not be read, since the entry would otherwise hold up those
    // waiting behind it. It comes after the signals because they still need the current entry.
    m_forwardDetails.finish();
}
