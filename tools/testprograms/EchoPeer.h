#pragma once

#include "managers/messaging/XMPPManager.h"
#include "model/file/UploadRequest.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class DemoBot;

// The local stack's answering peer: the messaging manager signed in as the stack's second
// account, in the demo group's room too. It marks each text it reads in a one-to-one chat
// seen and echoes it, echoes texts in the group, and answers three words with the media it
// made at its start (a picture, a file and a voice message, through the client's own
// upload road) and two with a trial of the client: a file whose server drips its bytes,
// and a text far longer than a message may be. The demo bot runs beside it. Prints the
// lines the launcher reads. Main thread of its own program.
class EchoPeer : public QObject
{
    Q_OBJECT

public:
    // `stack` is the stack file's object; the media are made in `mediaFolder`.
    EchoPeer(const QJsonObject &stack, const QString &mediaFolder, QObject *parent = nullptr);
    ~EchoPeer() override;

    // Signs in once the chat server listens; false when the stack file names no usable
    // account.
    bool start();

private:
    enum class Media { Picture, File, Voice };
    enum class Trial { SlowFile, LongText };

    void received(const Message &message);
    void echo(const Message &message);
    // Which medium a text asks for; false for any other text.
    static bool asksFor(const QString &text, Media *media);
    void send(Media media, const Message &asked);
    static bool asksForTrial(const QString &text, Trial *trial);
    void send(Trial trial, const Message &asked);
    void uploaded(const QString &filePath, const QString &fileId, const QString &fileUrl, const QString &thumbnailUrl);
    void makeMedia();

    QJsonObject m_stack;
    QString m_mediaFolder;
    QString m_me;
    XMPPManager m_xmpp;
    std::unique_ptr<DemoBot> m_bot;
    QTimer m_probe;
    // The uploads on their way, by file path: what their message will be.
    QHash<QString, Message> m_waiting;
    QHash<int, QString> m_media;
};
