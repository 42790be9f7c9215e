#pragma once

#include "ArchiveFixtures.h"
#include "HandlerRig.h"

#include "model/conversation/ConversationType.h"
#include "webapi/ApiKeys.h"
#include "webapi/handlers/BotApiHandler.h"

#include <QtTest>

// Bot replies as the server sends them, and the bot handler as the bot manager sees it,
// shared by the table tests and the runs against the test server.

inline const QString TestBotDomain = QStringLiteral("bots.test.example");

inline QJsonObject botReply(const QString &id)
{
    BotData bot;
    bot.setId(id);
    bot.setName(QStringLiteral("bot ") + id);
    bot.setKeyboard(CustomKeyboard::startBotKeyboard());
    // The stored form carries the keyboard too: the profile must drop it all the same.
    return {{ApiKeys::BotData, bot.toDBJson()}};
}

// The bot handler with what it sends and what it tells the bot manager, as text.
struct BotRig : HandlerRig<BotApiHandler>
{
    BotRig()
    {
        auto hear = [this](const QString &line) { this->hear(line); };
        QObject::connect(&handler, &BotApiHandler::botDataReceived,
                         [=](BotData bot) { hear("data " + bot.id()); });
        QObject::connect(&handler, &BotApiHandler::botDataToAddReceived,
                         [=](BotData bot) { hear("add " + bot.id()); });
        QObject::connect(&handler, &BotApiHandler::botArchiveReceived, [=](ArchiveCallResult acr) {
            hear("archive " + ArchiveFixtures::resultText(acr));
        });
        QObject::connect(&handler, &BotApiHandler::respondForwardDetailToUI,
                         [=](MessageForwardInfo mfi, BotData bot) {
                             hear(QStringLiteral("forward %1/%2 %3")
                                      .arg(mfi.chatId(), mfi.messageId(), bot.id()));
                         });
        QObject::connect(&handler, &BotApiHandler::commandResponse, [=](Command cmd, QVariant var) {
            const BotData bot = var.value<BotData>();
            hear(QStringLiteral("command %1 %2 keyboard %3")
                     .arg(int(cmd))
                     .arg(bot.id(), bot.keyboard() == CustomKeyboard() ? "none" : "kept"));
        });
    }

    // "data b1", "add b1", "archive b1 m7 30 [major type, 7 by default]", "profile b1", "fwd c1/m1 b1 [type]" (a
    // message m1 of chat c1 forwarded from b1; the origin kind defaults to a bot).
    void ask(const QString &line)
    {
        const QStringList w = line.split(' ');
        auto word = [&](int i) { return w.value(i) == "-" ? QString() : w.value(i); };
        const QString verb = w.value(0);
        if (verb == "data")
            handler.startBotData(word(1));
        else if (verb == "add")
            handler.startBotDataAndAdd(word(1));
        else if (verb == "archive")
            handler.startBotArchive(MessageRequest(word(1), word(2), w.value(3).toInt(),
                                                   w.value(4, "7").toInt()));
        else if (verb == "profile")
            handler.startBotOpenProfile(word(1));
        else if (verb == "fwd") {
            MessageForwardInfo info;
            info.setChatId(word(1).section('/', 0, 0));
            info.setMessageId(word(1).section('/', 1, 1));
            info.setForwardUserId(word(2));
            info.setForwardMessageId(QStringLiteral("origin-") + info.messageId());
            info.setForwardGroupType(w.size() > 3 ? w.value(3).toInt() : ConversationType::Bot);
            handler.requestForwardDetails(info);
        } else
            QFAIL(qPrintable("unknown step " + line));
    }


    // Steps: an ask (above), "ok BotGetDataAsForwardDetail b1" (a reply carrying bot b1;
    // "-" for a reply without a bot) or "fail BotGetDataAsForwardDetail".
    void play(const QString &script)
    {
        HandlerRig::play(
            script, [this](const QString &step) { ask(step); },
            [](int, const QString &bot) { return bot == "-" ? QJsonObject() : botReply(bot); });
    }
};
