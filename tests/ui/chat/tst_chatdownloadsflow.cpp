#include "bubbles/ChatMessageWidget.h"
#include "bubbles/OtherFileWidget.h"
#include "bubbles/ProgressCircle.h"
#include "bubbles/Thumbnail.h"
#include "chat/ChatHistory.h"
#include "chat/ChatWindow.h"
#include "files/DownloadManager.h"
#include "kit/DoubleStateLabel.h"
#include "model/message/FileMessage.h"
#include "model/message/MessageEnums.h"
#include "model/message/MessageMinorType.h"
#include "runtime/ServerTime.h"
#include "support/DesktopOnServers.h"
#include "support/WidgetPixels.h"
#include "testserver/FileDownloadTestService.h"
#include "testserver/TestHttpServer.h"
#include "testserver/TestServerThread.h"

#include <QImage>
#include <QtTest>

#include <memory>

namespace {

const QString kPeer = QStringLiteral("bob");
const int kWaitMs = DesktopOnServers::WaitMs;
const QSize kMainWindowSize(960, 640);
// A byte this often keeps a download's inactivity timer alive for ever.
constexpr int kDripIntervalMs = 200;

QByteArray picture()
{
    QImage image(QSize(320, 240), QImage::Format_RGB32);
    image.fill(QColor(0x42, 0x85, 0xf4));
    return WidgetPixels::encoded(image, "JPG");
}

} // namespace

// Downloads in a chat as a user meets them: the whole program signed in on the private chat
// server and the test web API, and a partner whose client sends file messages. Their files
// lie on the service's own file server or on servers that drip a byte now and then for a
// body they declare 2 GiB long.
class tst_ChatDownloadsFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void slowFileDoesNotHoldThePicture();
    void stalledFileSaysSo();

private:
    ChatWindow *chat() { return m_servers.shownChat(kPeer) ? m_servers.shownChat(kPeer) : m_servers.openChat(kPeer); }
    // The partner sends a file message; the bubble the chat shows for it, or null.
    ChatMessageWidget *receive(const FileMessage &file);
    FileMessage dripFile(const QString &name, const QString &host) const;

    DesktopOnServers m_servers;
    TestHttpServer m_files;
    std::unique_ptr<FileDownloadTestService> m_fileService;
    TestServerThread m_drips;
};

void tst_ChatDownloadsFlow::initTestCase()
{
    QVERIFY(m_files.startPlain());
    m_fileService = std::make_unique<FileDownloadTestService>(&m_files);
    m_fileService->addFile("/files/view.jpg", picture(), "view.jpg");
    m_fileService->addFile("/files/view_thumb.jpg", picture(), "view_thumb.jpg");
    for (const QByteArray name : {"big.zip", "slow.zip"})
        m_drips.server().setRoute("/files/" + name, ScriptedReply::stream(FileMessage::maxFileSize() - 1, kDripIntervalMs));
    QVERIFY(m_drips.start());
    QString error;
    QVERIFY2(m_servers.start({kPeer}, kMainWindowSize, &error), qPrintable(error));
    QVERIFY(chat());
}

void tst_ChatDownloadsFlow::cleanupTestCase()
{
    DownloadManager::mainInstance()->cancelDownload(dripFile("big.zip", "localhost").getFileUrl());
    DownloadManager::mainInstance()->cancelDownload(dripFile("slow.zip", "127.0.0.1").getFileUrl());
}

FileMessage tst_ChatDownloadsFlow::dripFile(const QString &name, const QString &host) const
{
    QUrl address(m_drips.baseUrl() + QStringLiteral("files/") + name);
    address.setHost(host);
    FileMessage file;
    file.setFileType(MessageFileType::Other);
    file.setFileId(name);
    file.setFileName(name);
    file.setFileSize(FileMessage::maxFileSize() - 1);
    file.setFileUrl(address.toString());
    file.setThumbnailUrl(QString());
    return file;
}

ChatMessageWidget *tst_ChatDownloadsFlow::receive(const FileMessage &file)
{
    Message message(MessageMajorType::SimpleChat, kPeer, QString(), QString());
    message.setMinorType(MessageMinorType::File);
    message.mergeJsonObject(file.toJson());
    message.generateMessageId();
    message.setSendTimeInGmt(ServerTime::currentMSecsSinceEpoch());
    if (!m_servers.peer(kPeer)->send(message, m_servers.user()))
        return nullptr;
    const QString id = message.messageId();
    if (!QTest::qWaitFor([&] { return chat() && chat()->history()->messageWidget(id); }, kWaitMs))
        return nullptr;
    return chat()->history()->messageWidget(id);
}

// A file the user asked for from a server that drips its bytes (a host not the service's own)
// does not hold the picture that comes after it from the service's file server: the picture
// shows at once, while the file is still on its way.
void tst_ChatDownloadsFlow::slowFileDoesNotHoldThePicture()
{
    ChatMessageWidget *big = receive(dripFile(QStringLiteral("big.zip"), QStringLiteral("localhost")));
    QVERIFY(big && big->otherFile());
    ProgressCircle *circle = big->otherFile()->progressCircle();
    QTRY_VERIFY(circle->isVisible());
    QTest::mouseClick(circle, Qt::LeftButton, Qt::NoModifier, circle->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(m_drips.streamedBodyBytes() > 0, kWaitMs);

    FileMessage view;
    view.setFileType(MessageFileType::Image);
    view.setFileId(QStringLiteral("view.jpg"));
    view.setFileName(QStringLiteral("view.jpg"));
    view.setFileSize(picture().size());
    view.setImageWidth(320);
    view.setImageHeight(240);
    view.setFileUrl(m_files.baseUrl() + QStringLiteral("files/view.jpg"));
    view.setThumbnailUrl(m_files.baseUrl() + QStringLiteral("files/view_thumb.jpg"));
    ChatMessageWidget *shown = receive(view);
    QVERIFY(shown && shown->thumbnail());
    QTRY_VERIFY_WITH_TIMEOUT(shown->thumbnail()->isFileReady(), 5000);
    // The file was not given up to make room.
    QVERIFY2(circle->value() > 0 && circle->value() < circle->maximum(), qPrintable(QString::number(circle->value())));
}

// A download that brings too little over a window (a second and 1000 bytes a second here) is
// given up as stalled: the body's circle is idle again, and the size line under the file's
// name says the download stalled, in the interface's language, until a click tries again.
void tst_ChatDownloadsFlow::stalledFileSaysSo()
{
    DownloadTiming timing;
    timing.stallWindowMs = 1000;
    timing.leastBytesPerSecond = 1000;
    DownloadManager::mainInstance()->setTiming(timing);
    ChatMessageWidget *slow = receive(dripFile(QStringLiteral("slow.zip"), QStringLiteral("127.0.0.1")));
    QVERIFY(slow && slow->otherFile());
    OtherFileWidget *body = slow->otherFile();
    ProgressCircle *circle = body->progressCircle();
    QTRY_VERIFY(circle->isVisible());
    QTest::mouseClick(circle, Qt::LeftButton, Qt::NoModifier, circle->rect().center());
    QTRY_VERIFY(circle->value() > 0);
    const QString stalled = ProgressCircle::stalledText();
    QVERIFY(stalled != QLatin1String("_downloadStalled"));
    QTRY_VERIFY_WITH_TIMEOUT(body->sizeLabel()->text().endsWith(stalled), 5000);
    QVERIFY(body->sizeLabel()->isVisible());
    QTRY_COMPARE(circle->value(), 0);

    // A click tries again: the note goes while the download runs.
    QTest::mouseClick(circle, Qt::LeftButton, Qt::NoModifier, circle->rect().center());
    QTRY_VERIFY(circle->value() > 0);
    QVERIFY(!body->sizeLabel()->text().contains(stalled));
    DownloadManager::mainInstance()->setTiming(DownloadTiming());
}

QTEST_MAIN(tst_ChatDownloadsFlow)
#include "tst_chatdownloadsflow.moc"
