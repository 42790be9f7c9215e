#pragma once

#include "AnsweredMessages.h"

#include "managers/messaging/XMPPManager.h"
#include "model/file/UploadRequest.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <QDeadlineTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class DemoBot;
class KelvaniWebApi;

// The local stack's answering peer: the messaging manager signed in as the stack's second
// account, in the room of every group the account is a member of (as "User List" names
// them, asked at the start, every few seconds and whenever a group notice comes: the server
// of a real service would invite it, the stack's test server has no chat connection). It marks each text it reads
// in a one-to-one chat seen and echoes it, echoes texts in the groups, and answers three
// words with the media it made at its start (a picture, a file and a voice message, through
// the client's own upload road) and two with a trial of the client: a file whose server
// drips its bytes, and a text far longer than a message may be; each message once, also
// across restarts, and after the time of what it answers. The demo bots run beside it.
// Prints the lines the launcher reads. Where a second client plays the account, the bots
// run alone. Main thread of its own program.
class EchoPeer : public QObject
{
    Q_OBJECT

public:
    enum class Mode { AccountAndBots, BotsOnly };

    // `stack` is the stack file's object; the media and what was answered are kept in
    // `folder`.
    EchoPeer(const QJsonObject &stack, const QString &folder, Mode mode = Mode::AccountAndBots,
             QObject *parent = nullptr);
    ~EchoPeer() override;

    // Signs in once the chat server listens; false when the stack file names no usable
    // account.
    bool start();

private:
    enum class Media { Picture, File, Voice };
    enum class Trial { SlowFile, LongText };

    void received(const Message &message);
    // Answers the waiting questions whose time has come, in the order they were asked: a
    // later question's wait may end first, and an answer overtaking an earlier one would
    // stand below it in the partner's chat.
    void answerDue();
    // Answers a text: the medium it asks for, else the same text.
    void answer(const Message &asked);
    void echo(const Message &message);
    // Which medium a text asks for; false for any other text.
    static bool asksFor(const QString &text, Media *media);
    void send(Media media, const Message &asked);
    static bool asksForTrial(const QString &text, Trial *trial);
    void send(Trial trial, const Message &asked);
    void uploaded(const QString &filePath, const QString &fileId, const QString &fileUrl, const QString &thumbnailUrl);
    void makeMedia();
    // The demo bots of the stack file, each on its own account; false when one is missing.
    bool makeBots(const QJsonObject &record);
    void connectBots();
    // Runs `then` once the chat server of `record` takes connections.
    void whenChatServerListens(const QJsonObject &record, std::function<void()> then);
    // Asks which groups the account is in; the answer's rooms are joined, the others left.
    void askForGroups();
    void joinGroups(const QJsonObject &userList);

    Mode m_mode;
    QJsonObject m_stack;
    QString m_folder;
    QString m_mediaFolder;
    AnsweredMessages m_answered;
    std::unique_ptr<KelvaniWebApi> m_api;
    QStringList m_rooms;
    QString m_me;
    // The user names of the stack's accounts, this one among them.
    QStringList m_stackAccounts;
    XMPPManager m_xmpp;
    std::vector<std::unique_ptr<DemoBot>> m_bots;
    QTimer m_probe;
    QTimer m_groupsAsked;
    struct WaitingAnswer
    {
        Message asked;
        QDeadlineTimer due;
    };
    std::deque<WaitingAnswer> m_toAnswer;
    QTimer m_answerTimer;
    // The uploads on their way, by file path: what their message will be.
    QHash<QString, Message> m_waiting;
    QHash<int, QString> m_media;
};
