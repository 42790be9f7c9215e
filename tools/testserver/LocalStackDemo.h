#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class BotTestService;
class ChannelTestService;
class ChatArchiveTestService;
class ChatBackgroundTestService;
class ContactsTestService;
class ConversationListTestService;
class FileUploadTestService;
class GroupsTestService;
class LandingTestService;
class PostFeedbackTestService;
class StickerTestService;
class TestHttpServer;
class WebApiTestService;

// The local stack's demo content, read from its data file and pictures (bundled into the
// stack's programs only, under `kFolder`) and put into the test server's services in
// stack mode: the two accounts' chat history, their group, three channels with posts (a
// poll and a photo among them) and the publisher of two of them, the helper and support
// bots, two sticker packages, the channel market, the chat-background gallery and each
// account's conversation list.
class LocalStackDemo
{
public:
    // Where the data file ("demo.json") and the pictures are.
    static const QString kFolder;

    struct Services {
        TestHttpServer *web = nullptr;
        TestHttpServer *stickerServer = nullptr;
        const WebApiTestService *service = nullptr;
        GroupsTestService *groups = nullptr;
        ChannelTestService *channels = nullptr;
        ConversationListTestService *conversations = nullptr;
        ChatArchiveTestService *archive = nullptr;
        FileUploadTestService *files = nullptr;
        PostFeedbackTestService *feedback = nullptr;
        LandingTestService *landing = nullptr;
        StickerTestService *stickers = nullptr;
        ChatBackgroundTestService *backgrounds = nullptr;
        BotTestService *bots = nullptr;
        ContactsTestService *contacts = nullptr;
    };
    struct Accounts {
        QString first;
        QString second;
        QString chatHost;
        QString groupHost;
        QString botHost;
    };

    // The data file's object; empty when it cannot be read.
    static QJsonObject data();
    // The bundled picture of that name; empty when there is none.
    static QByteArray picture(const QString &name);

    // Serves the content dated in the days before the stack's `firstDay` (each entry's
    // "day" before it at its local time "at"), so that its times are the same at every start
    // and a fresh stack's history ends before the user writes; false, with what was missing
    // in `error`, when the data, a date or a picture cannot be read.
    static bool serve(const Services &services, const Accounts &accounts, const QDate &firstDay, QString *error);

    // What the launcher tells a newcomer: one line per demo conversation.
    static QStringList conversationLines();
};
