#include "FileBodyServers.h"
#include "bubbles/PTTWidget.h"
#include "bubbles/ProgressCircle.h"
#include "files/FileNamingPattern.h"
#include "files/UploadManager.h"
#include "kit/DoubleStateLabel.h"
#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/ThemeHandler.h"
#include "media/PTTPlayer.h"
#include "model/message/MessageEnums.h"
#include "support/MediaFixtures.h"

#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

namespace {

constexpr int kPlayTimeoutMs = 10000;

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void click(QWidget *widget)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

FileMessage voiceMessage(int lengthMs, qint64 size = 1000)
{
    FileMessage message;
    message.setFileType(MessageFileType::PushToTalk);
    message.setPushToTalkDuration(lengthMs);
    message.setFileSize(size);
    return message;
}

} // namespace

class tst_PTTWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void timeTexts_data();
    void timeTexts();
    void sliderSeeksThroughThePlayer();
    void transferProgress_data();
    void transferProgress();

    void fetchedMessagePlaysOnTheVoicePlayer();
    void fetchOnPlayEndsWithThePlayIcon();
    void stalledFetchSaysSo();
    void anotherVoiceMessageStopsThisOne();
    void receivedVoiceKeepsItsLength_data();
    void receivedVoiceKeepsItsLength();

    void uploadEndsInSendMessage();
    void failedUploadRetriesOnClick();
    void cancelledUploadStopsListening();
    void timeReadsAsTheBubblesTimeDoes_data();
    void timeReadsAsTheBubblesTimeDoes();

private:
    // A voice message the test server serves under a fresh path: the tone of the test case
    // unless another file and its recorded length are given.
    FileMessage servedVoice(const QString &file = QString(), int lengthMs = 3200);

    MediaFixtures media;
    QString voice;
    FileBodyServers servers;
    int counter = 0;
};

void tst_PTTWidget::initTestCase()
{
    media.useNullOutput();
    voice = media.tone(QStringLiteral("voice.aac"), 3.2);
    QVERIFY(!voice.isEmpty());
    QVERIFY(servers.startUploads());
}

void tst_PTTWidget::init()
{
    QVERIFY(servers.startFiles());
}

void tst_PTTWidget::cleanup()
{
    PTTPlayer::deleteInstance();
    servers.stopFiles();
}

void tst_PTTWidget::cleanupTestCase()
{
    servers.stopUploads();
}

FileMessage tst_PTTWidget::servedVoice(const QString &file, int lengthMs)
{
    const QByteArray path = "/files/voice" + QByteArray::number(++counter) + ".m4a";
    const QByteArray content = contentOf(file.isEmpty() ? voice : file);
    servers.files->addFile(path, content, "voice.m4a");
    FileMessage message = voiceMessage(lengthMs, content.size());
    message.setFileId(QString::fromLatin1(path.mid(7)));
    message.setFileUrl(servers.url(path));
    return message;
}

void tst_PTTWidget::timeTexts_data()
{
    QTest::addColumn<int>("lengthMs");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("position");
    QTest::addColumn<QString>("text");
    QTest::newRow("idle shows the recorded length") << 65500 << -1.0 << 0.0 << "01:05";
    QTest::newRow("idle under a second") << 999 << -1.0 << 0.0 << "00:00";
    QTest::newRow("playing truncates both, minutes past 59") << 65500 << 4530.2 << 75.9 << "01:15 / 75:30";
    QTest::newRow("playing at the start") << 65500 << 8.0 << 0.0 << "00:00 / 00:08";
}

// Pins the time text: the recorded length while idle, position and duration while playing.
void tst_PTTWidget::timeTexts()
{
    QFETCH(int, lengthMs);
    QFETCH(double, duration);
    QFETCH(double, position);
    QFETCH(QString, text);
    PTTWidget body(nullptr, UploadRequest());
    body.setFileMessage(voiceMessage(lengthMs), false, 0);
    if (duration >= 0)
        body.timeUpdate(duration, position);
    QCOMPARE(body.timeLabel()->text(), text);
}

// Pins the slider at scale 1: one step per pixel of its 200, a drag tells the player the
// time it stands for and shows it, the player's time moves it (the text keeps that time,
// not the slider's step), and before any duration a
// move reports nothing; pressing and releasing reach the player, the release with the
// pause icon (playing on).
void tst_PTTWidget::sliderSeeksThroughThePlayer()
{
    PTTWidget body(nullptr, UploadRequest());
    body.setFileMessage(voiceMessage(8000), false, 0);
    QCOMPARE(body.slider()->maximum(), 200);
    QVERIFY(!body.slider()->isEnabled());
    QSignalSpy seeks(&body, &PTTWidget::posSliderValueChanged);
    QSignalSpy pressed(&body, &PTTWidget::posSliderPressed);
    QSignalSpy released(&body, &PTTWidget::posSliderReleased);
    body.slider()->setValue(30);
    QVERIFY(seeks.isEmpty());
    QCOMPARE(body.timeLabel()->text(), QStringLiteral("00:08"));

    body.timeUpdate(8.0, 4.0);
    QCOMPARE(body.slider()->value(), 100);
    // The player's own time is what it hears back, not the slider's coarser step.
    body.timeUpdate(8.0, 4.3);
    QCOMPARE(body.slider()->value(), 107);
    QCOMPARE(seeks.last().at(0).toDouble(), 4.3);
    QCOMPARE(body.timeLabel()->text(), QStringLiteral("00:04 / 00:08"));
    seeks.clear();
    body.sliderPressedSlot();
    QVERIFY(body.slider()->isEnabled());
    QCOMPARE(pressed.size(), 1);
    body.slider()->setValue(50);
    QCOMPARE(body.timeLabel()->text(), QStringLiteral("00:02 / 00:08"));
    QCOMPARE(seeks.size(), 1);
    QCOMPARE(seeks.at(0).at(0).toDouble(), 2.0);
    body.sliderReleasedSlot();
    QCOMPARE(released.size(), 1);
    QVERIFY(body.progressCircle()->isPlaying());
}

void tst_PTTWidget::transferProgress_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("value");
    QTest::newRow("a third") << qint64(333) << qint64(1000) << 33;
    QTest::newRow("nothing yet shows 1") << qint64(0) << qint64(1000) << 1;
    QTest::newRow("all of it") << qint64(1000) << qint64(1000) << 100;
    QTest::newRow("negative total takes the file size") << qint64(500) << qint64(-1) << 50;
    QTest::newRow("no total keeps 1") << qint64(7) << qint64(0) << 1;
}

// Pins the circle during a transfer, download and upload alike; the text never changes.
void tst_PTTWidget::transferProgress()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(int, value);
    PTTWidget body(nullptr, UploadRequest());
    body.setFileMessage(voiceMessage(3000, 1000), true, 0);
    body.downloadProgress(done, total);
    QCOMPARE(body.progressCircle()->value(), value);
    QCOMPARE(body.timeLabel()->text(), QStringLiteral("00:03"));
}

// Pins the road of a received voice message: fetched on a click into the voice folder,
// complete with the play icon and nothing playing; the next click plays it on the voice
// player, whose time moves the slider and the text; a click pauses it, another resumes,
// and at its end the body is idle again with its recorded length.
void tst_PTTWidget::fetchedMessagePlaysOnTheVoicePlayer()
{
    const FileMessage message = servedVoice();
    PTTWidget body(nullptr, UploadRequest());
    body.setFileMessage(message, false, 0);
    QCOMPARE(body.timeLabel()->text(), QStringLiteral("00:03"));
    click(body.progressCircle());
    QCOMPARE(body.progressCircle()->value(), 1);
    QTRY_COMPARE(body.progressCircle()->value(), 100);
    QVERIFY(!body.progressCircle()->isPlaying());
    QVERIFY(!body.slider()->isEnabled());

    QSignalSpy paused(&body, &PTTWidget::pausePTT);
    click(body.progressCircle());
    QTRY_VERIFY(body.slider()->isEnabled());
    QVERIFY(body.progressCircle()->isPlaying());
    // The circle is full with the last byte, so the fetch's end can come after this click.
    body.downloadFinished(QByteArray());
    QVERIFY(body.progressCircle()->isPlaying());
    QTRY_VERIFY(body.slider()->value() > 20);
    QVERIFY(body.timeLabel()->text().endsWith(QStringLiteral(" / 00:03")));
    QVERIFY(qAbs(body.duration() - 3.2) < 0.1);

    click(body.progressCircle());
    QCOMPARE(paused.size(), 1);
    QVERIFY(!body.progressCircle()->isPlaying());
    click(body.progressCircle());
    QVERIFY(body.progressCircle()->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!body.slider()->isEnabled(), kPlayTimeoutMs);
    QCOMPARE(body.slider()->value(), 0);
    QVERIFY(!body.progressCircle()->isPlaying());
    QCOMPARE(body.timeLabel()->text(), QStringLiteral("00:03"));
    QCOMPARE(servers.requestsTo(message.getFileUrl()), 1);
}

// Pins a play click on a message whose file has gone from disk: the click flips the circle
// to its pause icon and fetches the file again; once it is back nothing plays, so the
// circle shows the play icon, and the next click plays it.
void tst_PTTWidget::fetchOnPlayEndsWithThePlayIcon()
{
    const FileMessage message = servedVoice();
    PTTWidget first(nullptr, UploadRequest());
    first.setFileMessage(message, false, 0);
    click(first.progressCircle());
    QTRY_COMPARE(first.progressCircle()->value(), 100);

    PTTWidget body(nullptr, UploadRequest());
    body.setFileMessage(message, false, 0);
    QTRY_COMPARE(body.progressCircle()->value(), 100);
    QSignalSpy opened(body.progressCircle(), &ProgressCircle::open);
    // Gone since the status was read.
    QDir folder = FileNamingPattern::storageFolder(FileNamingPattern::PushToTalk);
    const QStringList stored = folder.entryList(QDir::Files);
    QVERIFY2(!stored.isEmpty(), qPrintable(folder.path()));
    for (const QString &name : stored)
        QVERIFY(folder.remove(name));

    click(body.progressCircle());
    QCOMPARE(opened.size(), 1);
    QVERIFY(body.progressCircle()->isPlaying());
    QTRY_COMPARE(servers.requestsTo(message.getFileUrl()), 2);
    QTRY_VERIFY(!body.progressCircle()->isPlaying());
    QCOMPARE(body.progressCircle()->value(), 100);
    QVERIFY(!body.slider()->isEnabled());
    click(body.progressCircle());
    QTRY_VERIFY(body.slider()->isEnabled());
    QVERIFY(body.progressCircle()->isPlaying());
}

// Pins a fetch given up as stalled (its server drips a byte now and then): the circle is idle
// again and the time label says the download stalled, until a click tries again.
void tst_PTTWidget::stalledFetchSaysSo()
{
    const QByteArray path = "/files/drip.m4a";
    servers.server->setRoute(path, ScriptedReply::stream(100000, 100));
    FileMessage message = voiceMessage(3000, 100000);
    message.setFileId(QStringLiteral("drip.m4a"));
    message.setFileUrl(servers.url(path));
    FileBodyServers::useStallWindow(400);
    PTTWidget body(nullptr, UploadRequest());
    body.setFileMessage(message, false, 0);
    click(body.progressCircle());
    QCOMPARE(body.progressCircle()->value(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(body.timeLabel()->text(), ProgressCircle::stalledText(), 5000);
    QCOMPARE(body.progressCircle()->value(), 0);
    click(body.progressCircle());
    QCOMPARE(body.progressCircle()->value(), 1);
    QCOMPARE(body.timeLabel()->text(), QStringLiteral("00:03"));
    body.cancelDownload();
    FileBodyServers::useTiming(FileBodyServers::quickTiming());
}

// Pins the one-at-a-time rule from the body's side: starting another voice message resets
// this one as its end would.
void tst_PTTWidget::anotherVoiceMessageStopsThisOne()
{
    const FileMessage message = servedVoice();
    PTTWidget first(nullptr, UploadRequest());
    first.setFileMessage(message, false, 0);
    click(first.progressCircle());
    QTRY_COMPARE(first.progressCircle()->value(), 100);
    PTTWidget second(nullptr, UploadRequest());
    second.setFileMessage(message, true, 0);
    QTRY_COMPARE(second.progressCircle()->value(), 100);
    click(first.progressCircle());
    QTRY_VERIFY(first.slider()->value() > 0);
    click(second.progressCircle());
    QTRY_VERIFY(second.slider()->isEnabled());
    QVERIFY(!first.slider()->isEnabled());
    QCOMPARE(first.slider()->value(), 0);
    QVERIFY(!first.progressCircle()->isPlaying());
    QCOMPARE(first.timeLabel()->text(), QStringLiteral("00:03"));
}

namespace {

// An AMR-NB recording as phones send them: the file's magic line, then 150 frames of 20 ms
// at 12.2 kbit/s (a frame-type byte and 31 bytes of speech bits; any bits decode).
QByteArray amrVoice()
{
    QByteArray bytes("#!AMR\n");
    for (int frame = 0; frame < 150; ++frame) {
        bytes.append(char(0x3C));
        for (int i = 0; i < 31; ++i)
            bytes.append(char((frame * 37 + i * 11) & 0xff));
    }
    return bytes;
}

} // namespace

void tst_PTTWidget::receivedVoiceKeepsItsLength_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("lengthMs");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("total");
    // FFmpeg's bit-rate guess makes this file 187 s long.
    QTest::newRow("ADTS after 2 s of silence: its 12 s counted")
        << "quiet.m4a"
        << QStringList{"-f", "lavfi", "-i", "aevalsrc='if(lt(t,2),0,0.5*sin(2*PI*440*t))':s=44100:d=12", "-c:a",
                       "aac", "-f", "adts"}
        << 12000 << 12.0 << "00:12";
    QTest::newRow("AMR from a phone") << "phone.amr" << QStringList() << 3000 << 3.1 << "00:03";
}

// Pins a received voice message's length while it plays: the playing text, the slider and a
// seek all go by the length the file really has, the one its idle text shows; a drag to a
// tenth of the slider plays on from there instead of ending the message.
void tst_PTTWidget::receivedVoiceKeepsItsLength()
{
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(int, lengthMs);
    QFETCH(double, seconds);
    QFETCH(QString, total);
    const QString file = arguments.isEmpty() ? media.writeText(name, amrVoice()) : media.make(name, arguments);
    QVERIFY(!file.isEmpty());
    const FileMessage message = servedVoice(file, lengthMs);
    PTTWidget body(nullptr, UploadRequest());
    body.setFileMessage(message, false, 0);
    QCOMPARE(body.timeLabel()->text(), total);
    click(body.progressCircle());
    QTRY_COMPARE(body.progressCircle()->value(), 100);
    click(body.progressCircle());
    QTRY_VERIFY(body.slider()->isEnabled());
    QTRY_VERIFY(body.timeLabel()->text().contains(QLatin1Char('/')));
    QVERIFY2(body.timeLabel()->text().endsWith(QStringLiteral(" / ") + total), qPrintable(body.timeLabel()->text()));
    QVERIFY2(qAbs(body.duration() - seconds) < 0.15, qPrintable(QString::number(body.duration())));

    QSlider *slider = body.slider();
    slider->setSliderDown(true);
    slider->setValue(slider->maximum() / 10);
    slider->setSliderDown(false);
    QTRY_VERIFY(slider->value() > slider->maximum() / 10);
    QTest::qWait(300);
    QVERIFY(slider->isEnabled());
    QVERIFY(body.progressCircle()->isPlaying());
    QVERIFY(slider->value() < slider->maximum() / 2);
    click(body.progressCircle());
}

// Pins the road of a sent voice message through the upload manager: sendMessage with the
// server's id and address, the recorded length kept, no thumbnail address, and the body
// complete with the play icon and deaf to later reports.
void tst_PTTWidget::uploadEndsInSendMessage()
{
    const QString path = media.tone(QStringLiteral("voice_sent.m4a"), 0.8);
    QVERIFY(!path.isEmpty());
    UploadManager *manager = UploadManager::instance();
    const UploadRequest request = manager->uploadFileMessage(path, UploadCategory::Private, UploadSessionType::Normal,
                                                             QString(), MessageFileType::PushToTalk, 800);
    QCOMPARE(request.fileType(), int(MessageFileType::PushToTalk));
    PTTWidget body(nullptr, request);
    body.setFileMessage(request.fileMessage(), true, 1);
    QCOMPARE(body.progressCircle()->transferKind(), ProgressCircle::Upload);
    QCOMPARE(body.progressCircle()->value(), 1);
    QSignalSpy sent(&body, &PTTWidget::sendMessage);
    QVERIFY(sent.wait(20000));
    const FileMessage message = sent.at(0).at(0).value<FileMessage>();
    QVERIFY(!message.getFileId().isEmpty());
    QVERIFY(!message.getFileUrl().isEmpty());
    QVERIFY(message.getThumbnailUrl().isEmpty());
    QCOMPARE(message.getPushToTalkDuration(), 800);
    QCOMPARE(body.progressCircle()->value(), 100);
    QVERIFY(!body.progressCircle()->isPlaying());
    emit manager->uploadDone(path, QStringLiteral("again"), QStringLiteral("https://x/again"), QString());
    QCOMPARE(sent.size(), 1);
}

// Pins the filter, the failure and the retry: another path changes nothing, a failure
// shows the retry icon and reports its code, and a click uploads the same local file again
// with the stored category, ending in sendMessage with the body's own voice record.
void tst_PTTWidget::failedUploadRetriesOnClick()
{
    const QString path = media.tone(QStringLiteral("voice_retried.m4a"), 0.5);
    const UploadRequest request(path, UploadCategory::Group, UploadSessionType::Normal, MessageFileType::PushToTalk, 500);
    PTTWidget body(nullptr, request);
    body.setFileMessage(request.fileMessage(), true, 1);
    QSignalSpy sent(&body, &PTTWidget::sendMessage);
    QSignalSpy errors(&body, &PTTWidget::uploadError);
    UploadManager *manager = UploadManager::instance();
    emit manager->uploadProgress(QStringLiteral("/elsewhere/voice.m4a"), 5, 10);
    emit manager->uploadFailed(QStringLiteral("/elsewhere/voice.m4a"), 500, QString());
    QCOMPARE(body.progressCircle()->value(), 1);
    emit manager->uploadProgress(path, 5, 10);
    QCOMPARE(body.progressCircle()->value(), 50);
    emit manager->uploadFailed(path, 500, QStringLiteral("server error"));
    QCOMPARE(body.progressCircle()->value(), 0);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toInt(), 500);
    emit manager->uploadDone(path, QStringLiteral("late"), QStringLiteral("https://x/late"), QString());
    QVERIFY(sent.isEmpty());

    click(body.progressCircle());
    QCOMPARE(body.progressCircle()->value(), 1);
    QVERIFY(sent.wait(20000));
    const FileMessage message = sent.at(0).at(0).value<FileMessage>();
    QCOMPARE(message.getFileType(), int(MessageFileType::PushToTalk));
    QCOMPARE(message.getPushToTalkDuration(), 500);
}

// Pins a cancel during the upload: the manager is told with the local path, the body shows
// its length idle with the retry icon, and later reports reach it no more.
void tst_PTTWidget::cancelledUploadStopsListening()
{
    const QString path = media.tone(QStringLiteral("voice_cancelled.m4a"), 0.5);
    const UploadRequest request(path, UploadCategory::Private, UploadSessionType::Normal, MessageFileType::PushToTalk, 500);
    PTTWidget body(nullptr, request);
    body.setFileMessage(request.fileMessage(), true, 1);
    QSignalSpy cancelled(&body, &PTTWidget::cancelUpload);
    QSignalSpy sent(&body, &PTTWidget::sendMessage);
    UploadManager *manager = UploadManager::instance();
    emit manager->uploadProgress(path, 5, 10);
    click(body.progressCircle());
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(cancelled.at(0).at(0).toString(), path);
    QCOMPARE(body.progressCircle()->value(), 0);
    QCOMPARE(body.timeLabel()->text(), QStringLiteral("00:00"));
    emit manager->uploadProgress(path, 8, 10);
    emit manager->uploadDone(path, QStringLiteral("id"), QStringLiteral("https://x/y"), QString());
    QCOMPARE(body.progressCircle()->value(), 0);
    QVERIFY(sent.isEmpty());
}

void tst_PTTWidget::timeReadsAsTheBubblesTimeDoes_data()
{
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("colour");
    QTest::newRow("the user's own voice") << true << QStringLiteral("tertiary_color");
    QTest::newRow("another's voice") << false << QStringLiteral("input_time_and_like_message_color");
}

// The voice message's length is written as the bubble's time is: at the message text's size,
// which grows with the interface scale, and in the time's colour for the bubble's side.
void tst_PTTWidget::timeReadsAsTheBubblesTimeDoes()
{
    QFETCH(bool, own);
    QFETCH(QString, colour);
    const int unscaled = MESSAGE_FONT_SIZE;
    // As the start of a program at twice the scale leaves it.
    MESSAGE_FONT_SIZE = 2 * unscaled;
    QWidget host;
    host.setStyleSheet(ThemeHandler::instance()->styleSheet());
    auto *body = new PTTWidget(&host, UploadRequest());
    body->setFileMessage(voiceMessage(5000), own, 0);
    host.show();
    const int size = body->timeLabel()->font().pointSize();
    const int expected = Fonts::getFont(MESSAGE_FONT_SIZE, false).pointSize();
    MESSAGE_FONT_SIZE = unscaled;
    QCOMPARE(size, expected);
    QCOMPARE(body->timeLabel()->palette().color(QPalette::WindowText), ThemeHandler::instance()->getColor(colour));
}

QTEST_MAIN(tst_PTTWidget)
#include "tst_pttwidget.moc"
