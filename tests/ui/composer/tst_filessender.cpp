#include "ComposerTestSupport.h"

#include "composer/CaptionBox.h"
#include "composer/FilePreviewWidget.h"
#include "composer/FilesSenderWidget.h"
#include "composer/ImageFileSender.h"
#include "composer/VideoFileSender.h"
#include "kit/CustomScrollArea.h"
#include "kit/GlobalSizes.h"
#include "kit/ThemeHandler.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotReference.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"
#include "text/EmojiManager.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Set in the child that takes the screenshots on an X server; "update" writes them anew.
const char kScreenshotVariable[] = "KELVANI_FILESSENDER_SCREENSHOTS";
constexpr int kHostWidth = 640;
constexpr int kHostHeight = 600;

// Red, green and blue seconds: the middle of the video is green.
const QStringList kThreeColours = {"-f", "lavfi", "-i", "color=c=red:s=320x240:d=1:r=10",
                                   "-f", "lavfi", "-i", "color=c=lime:s=320x240:d=1:r=10",
                                   "-f", "lavfi", "-i", "color=c=blue:s=320x240:d=1:r=10",
                                   "-filter_complex", "[0][1][2]concat=n=3:v=1:a=0",
                                   "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};

QList<QUrl> urlsOf(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << (path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    return urls;
}

} // namespace

// The send-files dialog hosted over a plain window as the chat window hosts it: what drops and
// pastes make of it, what Send emits, its keys and focus, its previews and its rows.
class tst_FilesSender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dropsReachTheirMode_data();
    void dropsReachTheirMode();
    void singleDropFiltersAndResets();
    void sendEmitsOneSignalPerMode_data();
    void sendEmitsOneSignalPerMode();
    void joinedRowsAreAllSentInOrder();
    void removingRowsAndHidingEmpty();
    void keysSendAndHideWithoutGrab_data();
    void keysSendAndHideWithoutGrab();
    void picturePreviewsFitThePreviewSize_data();
    void picturePreviewsFitThePreviewSize();
    void lowWindowShowsThePictureWhole_data();
    void lowWindowShowsThePictureWhole();
    void videoPreviewsItsMiddleFrame();
    void rowsShowNameSuffixAndSize();
    void longListScrolls();
    void screenshotsMatchReferences();

private:
    // A plain window with the theme's style sheet covered by a shown dialog.
    void makeDialog(const QSize &hostSize = QSize(kHostWidth, kHostHeight));
    // A drop of `paths` on the dialog; whether it was accepted.
    bool drop(const QStringList &paths);
    QString fixture(const QString &name) const;
    CaptionBox *listCaption() const;

    MediaFixtures m_media;
    QStringList m_files;
    std::unique_ptr<QWidget> m_window;
    FilesSenderWidget *m_dialog = nullptr;
};

void tst_FilesSender::initTestCase()
{
    qRegisterMetaType<VideoFileInfo>();
    qRegisterMetaType<FilesSenderWidget::FileType>();
    EmojiManager::instance()->initTable();
    const QDir folder(m_media.folder());
    QVERIFY(folder.mkdir(QStringLiteral("folder")));
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        QVERIFY(!m_media.writeText(QLatin1String(name), QByteArray("text of ") + name).isEmpty());
    QVERIFY(!m_media.writeText(QStringLiteral("not a video.mp4"), "plain text").isEmpty());
    QImage portrait(1000, 3000, QImage::Format_RGB32);
    portrait.fill(Qt::darkCyan);
    QVERIFY(portrait.save(folder.filePath(QStringLiteral("portrait.jpg"))));
    QImage small(40, 20, QImage::Format_RGB32);
    small.fill(Qt::red);
    QVERIFY(small.save(folder.filePath(QStringLiteral("small.png")), "PNG"));
    QVERIFY(!m_media.tone(QStringLiteral("song.mp3"), 0.5).isEmpty());
    QVERIFY(!m_media.make(QStringLiteral("clip.mp4"), kThreeColours).isEmpty());
}

void tst_FilesSender::init()
{
    ComposerTestSupport::useLanguage(QStringLiteral("english"));
}

void tst_FilesSender::cleanup()
{
    m_window.reset();
    m_dialog = nullptr;
}

QString tst_FilesSender::fixture(const QString &name) const
{
    return name.contains(QLatin1String("://")) ? name : QDir(m_media.folder()).filePath(name);
}

void tst_FilesSender::makeDialog(const QSize &hostSize)
{
    m_window = std::make_unique<QWidget>();
    m_window->setFixedSize(hostSize);
    m_window->setStyleSheet(ThemeHandler::instance()->styleSheet());
    m_dialog = new FilesSenderWidget(m_window.get());
    m_dialog->setGeometry(QRect(QPoint(0, 0), hostSize));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // An X server without a window manager may never activate it; the screenshots need no focus.
    m_window->activateWindow();
    const bool active = QTest::qWaitForWindowActive(m_window.get(), 2000);
    Q_UNUSED(active)
    m_dialog->setFocus();
}

bool tst_FilesSender::drop(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths << fixture(name);
    QMimeData data;
    data.setUrls(urlsOf(paths));
    // As a drag does: it enters, then drops.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_dialog, &enter);
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_dialog, &event);
    return event.isAccepted();
}

CaptionBox *tst_FilesSender::listCaption() const
{
    for (CaptionBox *box : m_dialog->findChildren<CaptionBox *>()) {
        if (box->parentWidget() != m_dialog->findChild<ImageFileSender *>()
            && box->parentWidget() != m_dialog->findChild<VideoFileSender *>())
            return box;
    }
    return nullptr;
}

void tst_FilesSender::dropsReachTheirMode_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("caption");
    const int list = FilesSenderWidget::OtherFile;
    QTest::newRow("one text file: a row with a caption") << QStringList{"a.txt"} << true << list << 1 << true;
    QTest::newRow("an mp3 is another file, not a voice message") << QStringList{"song.mp3"} << true << list << 1 << true;
    QTest::newRow("two files: two rows, no caption") << QStringList{"a.txt", "b.txt"} << true << list << 2 << false;
    QTest::newRow("the same file twice is one file") << QStringList{"a.txt", "a.txt"} << true << list << 1 << true;
    QTest::newRow("a picture opens the picture page") << QStringList{"small.png"} << true
                                                      << int(FilesSenderWidget::ImageFile) << 0 << false;
    QTest::newRow("a video opens the video page") << QStringList{"clip.mp4"} << true
                                                  << int(FilesSenderWidget::VideoFile) << 0 << false;
    QTest::newRow("a folder alone is refused") << QStringList{"folder"} << false << 0 << 0 << false;
    QTest::newRow("a device is refused") << QStringList{"/dev/zero"} << false << 0 << 0 << false;
    QTest::newRow("a missing file is refused") << QStringList{"gone.txt"} << false << 0 << 0 << false;
    QTest::newRow("a web address is refused") << QStringList{"https://example.org/a.txt"} << false << 0 << 0 << false;
    QTest::newRow("a video that cannot be probed is refused") << QStringList{"not a video.mp4"} << false << 0 << 0
                                                              << false;
}

// Every drop reaches the mode its files call for; what cannot be sent is refused, and a
// dialog left with nothing to offer hides instead of veiling the chat.
void tst_FilesSender::dropsReachTheirMode()
{
    QFETCH(QStringList, names);
    QFETCH(bool, accepted);
    QFETCH(int, mode);
    QFETCH(int, rows);
    QFETCH(bool, caption);
    makeDialog();
    QCOMPARE(drop(names), accepted);
    QCOMPARE(int(m_dialog->mode()), mode);
    QCOMPARE(m_dialog->listedFiles().size(), rows);
    QCOMPARE(listCaption()->isVisible(), caption);
    QCOMPARE(m_dialog->isVisible(), accepted);
    QCOMPARE(m_dialog->findChild<ImageFileSender *>()->isVisible(), mode == FilesSenderWidget::ImageFile);
    QCOMPARE(m_dialog->findChild<VideoFileSender *>()->isVisible(), mode == FilesSenderWidget::VideoFile);
}

// A drop of a folder, a listed file and a new file is a single drop of the new file: the old
// list gives way to it alone. A picture dropped then replaces the list; a paste of URLs takes
// the same road.
void tst_FilesSender::singleDropFiltersAndResets()
{
    makeDialog();
    QVERIFY(drop({"a.txt", "b.txt"}));
    QVERIFY(drop({"folder", "a.txt", "c.txt"}));
    QCOMPARE(m_dialog->listedFiles(), QStringList{fixture("c.txt")});
    QVERIFY(listCaption()->isVisible());
    QVERIFY(!drop({"c.txt"}));
    QCOMPARE(m_dialog->listedFiles(), QStringList{fixture("c.txt")});

    QVERIFY(drop({"small.png"}));
    QCOMPARE(m_dialog->mode(), FilesSenderWidget::ImageFile);
    QVERIFY(m_dialog->listedFiles().isEmpty());
    QVERIFY(!listCaption()->isVisible());

    QVERIFY(m_dialog->setUrl(urlsOf({fixture("a.txt"), fixture("d.txt")})));
    QCOMPARE(m_dialog->listedFiles(), (QStringList{fixture("a.txt"), fixture("d.txt")}));
    QVERIFY(!m_dialog->findChild<ImageFileSender *>()->isVisible());
}

void tst_FilesSender::sendEmitsOneSignalPerMode_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("caption");
    QTest::newRow("a list") << QStringLiteral("a.txt b.txt") << QStringLiteral("sendFileList") << QString();
    QTest::newRow("one file with a caption keeps its blanks")
        << QStringLiteral("a.txt") << QStringLiteral("sendOneOtherFile") << QStringLiteral(" my notes ");
    QTest::newRow("a caption of blanks is none") << QStringLiteral("a.txt") << QStringLiteral("sendOneOtherFile")
                                                 << QStringLiteral("   ");
    QTest::newRow("a picture file") << QStringLiteral("small.png") << QStringLiteral("sendImageFile")
                                    << QStringLiteral("red");
    QTest::newRow("a pasted picture") << QStringLiteral("paste") << QStringLiteral("sendClipboardImage")
                                      << QStringLiteral("pasted");
    QTest::newRow("a video") << QStringLiteral("clip.mp4") << QStringLiteral("sendVideoFile")
                             << QStringLiteral("colours");
}

// Send emits exactly the signal of the dialog's mode, with the caption as typed (none when it
// is only blanks), the file, picture or video, and then hides, empty.
void tst_FilesSender::sendEmitsOneSignalPerMode()
{
    QFETCH(QString, what);
    QFETCH(QString, signal);
    QFETCH(QString, caption);
    makeDialog();
    QSignalSpy list(m_dialog, &FilesSenderWidget::sendFileList);
    QSignalSpy oneFile(m_dialog, &FilesSenderWidget::sendOneOtherFile);
    QSignalSpy pasted(m_dialog, &FilesSenderWidget::sendClipboardImage);
    QSignalSpy picture(m_dialog, &FilesSenderWidget::sendImageFile);
    QSignalSpy video(m_dialog, &FilesSenderWidget::sendVideoFile);
    QImage pastedImage(1200, 800, QImage::Format_RGB32);
    pastedImage.fill(Qt::yellow);
    if (what == QLatin1String("paste"))
        m_dialog->setImageData(QPixmap::fromImage(pastedImage));
    else
        QVERIFY(drop(what.split(QLatin1Char(' '))));
    CaptionBox *box = nullptr;
    for (CaptionBox *candidate : m_dialog->findChildren<CaptionBox *>()) {
        if (candidate->isVisible())
            box = candidate;
    }
    if (!caption.isNull()) {
        QVERIFY(box);
        box->field()->setMessageText(caption);
    }
    const QString expectedCaption = caption.trimmed().isEmpty() ? QString() : caption;

    m_dialog->sendBtnPressed();
    QCOMPARE(list.count() + oneFile.count() + pasted.count() + picture.count() + video.count(), 1);
    if (signal == QLatin1String("sendFileList")) {
        QCOMPARE(list.at(0).at(0).toStringList(), (QStringList{fixture("a.txt"), fixture("b.txt")}));
    } else if (signal == QLatin1String("sendOneOtherFile")) {
        QCOMPARE(oneFile.at(0).at(0).value<FilesSenderWidget::FileType>(), FilesSenderWidget::OtherFile);
        QCOMPARE(oneFile.at(0).at(1).toString(), expectedCaption);
        QCOMPARE(oneFile.at(0).at(2).toString(), fixture("a.txt"));
    } else if (signal == QLatin1String("sendImageFile")) {
        QCOMPARE(picture.at(0).at(0).value<FilesSenderWidget::FileType>(), FilesSenderWidget::ImageFile);
        QCOMPARE(picture.at(0).at(1).toString(), expectedCaption);
        QCOMPARE(picture.at(0).at(2).toString(), fixture("small.png"));
    } else if (signal == QLatin1String("sendClipboardImage")) {
        QCOMPARE(pasted.at(0).at(0).value<FilesSenderWidget::FileType>(), FilesSenderWidget::ClipboardImage);
        QCOMPARE(pasted.at(0).at(1).toString(), expectedCaption);
        // Sent whole, not as its preview.
        QCOMPARE(pasted.at(0).at(2).value<QPixmap>().size(), pastedImage.size());
    } else {
        const auto info = video.at(0).at(0).value<VideoFileInfo>();
        QCOMPARE(info.filePath(), fixture("clip.mp4"));
        QCOMPARE(info.resolution(), QSize(320, 240));
        QCOMPARE(video.at(0).at(1).toString(), expectedCaption);
        QCOMPARE(video.at(0).at(2).value<QPixmap>().size(), QSize(320, 240));
        QCOMPARE(video.at(0).at(3).toUrl().toLocalFile(), fixture("clip.mp4"));
    }
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(int(m_dialog->mode()), 0);
    QVERIFY(m_dialog->listedFiles().isEmpty());
}

// Rows joining a one-file list are all sent, in the order they were added (never in the order
// a hash keeps them), and the caption that could only go with one file is put away.
void tst_FilesSender::joinedRowsAreAllSentInOrder()
{
    makeDialog();
    QVERIFY(drop({"d.txt"}));
    QVERIFY(listCaption()->isVisible());
    QVERIFY(drop({"b.txt", "song.mp3", "a.txt"}));
    QVERIFY(!listCaption()->isVisible());
    QSignalSpy list(m_dialog, &FilesSenderWidget::sendFileList);
    QSignalSpy oneFile(m_dialog, &FilesSenderWidget::sendOneOtherFile);
    m_dialog->sendBtnPressed();
    QCOMPARE(oneFile.count(), 0);
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.at(0).at(0).toStringList(),
             (QStringList{fixture("d.txt"), fixture("b.txt"), fixture("song.mp3"), fixture("a.txt")}));
}

// A row's delete button takes that file out; the last one gone hides the dialog, and a hidden
// dialog is empty, so the next drag starts afresh.
void tst_FilesSender::removingRowsAndHidingEmpty()
{
    makeDialog();
    QVERIFY(drop({"a.txt", "b.txt", "c.txt"}));
    auto rowOf = [this](const QString &name) {
        for (FilePreviewWidget *row : m_dialog->findChildren<FilePreviewWidget *>()) {
            if (row->filePath() == fixture(name))
                return row;
        }
        return static_cast<FilePreviewWidget *>(nullptr);
    };
    rowOf("b.txt")->removeClicked();
    QCOMPARE(m_dialog->listedFiles(), (QStringList{fixture("a.txt"), fixture("c.txt")}));
    QTRY_VERIFY(!rowOf("b.txt"));
    rowOf("a.txt")->removeClicked();
    QVERIFY(m_dialog->isVisible());
    rowOf("c.txt")->removeClicked();
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(int(m_dialog->mode()), 0);

    m_dialog->show();
    QVERIFY(drop({"a.txt", "b.txt"}));
    m_dialog->hide();
    QVERIFY(m_dialog->listedFiles().isEmpty());
    QTRY_COMPARE(m_dialog->findChildren<FilePreviewWidget *>().size(), 0);
}

void tst_FilesSender::keysSendAndHideWithoutGrab_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("sends");
    QTest::addColumn<bool>("captionFocused");
    QTest::newRow("Return sends a list") << QStringList{"a.txt", "b.txt"} << QStringLiteral("return") << true << false;
    QTest::newRow("Escape hides a list") << QStringList{"a.txt", "b.txt"} << QStringLiteral("escape") << false << false;
    QTest::newRow("Escape in a caption hides") << QStringList{"a.txt"} << QStringLiteral("escape") << false << true;
    QTest::newRow("Return in a picture's caption sends")
        << QStringList{"small.png"} << QStringLiteral("return") << true << true;
    QTest::newRow("a drag leaving hides") << QStringList{"a.txt"} << QStringLiteral("leave") << false << true;
}

// The dialog takes the focus but never grabs the keyboard: the focus goes on to the caption
// that shows, or stays with the dialog. Return sends, Escape and a drag leaving hide.
void tst_FilesSender::keysSendAndHideWithoutGrab()
{
    QFETCH(QStringList, names);
    QFETCH(QString, action);
    QFETCH(bool, sends);
    QFETCH(bool, captionFocused);
    makeDialog();
    QVERIFY(drop(names));
    QVERIFY(!QWidget::keyboardGrabber());
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QCOMPARE(qobject_cast<CustomTextEdit *>(focused) != nullptr, captionFocused);
    QVERIFY(focused == m_dialog || m_dialog->isAncestorOf(focused));

    int sent = 0;
    const auto count = [&sent] { ++sent; };
    connect(m_dialog, &FilesSenderWidget::sendFileList, this, count);
    connect(m_dialog, &FilesSenderWidget::sendOneOtherFile, this, count);
    connect(m_dialog, &FilesSenderWidget::sendImageFile, this, count);
    if (action == QLatin1String("leave")) {
        QMimeData data;
        data.setUrls(urlsOf({fixture("b.txt")}));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_dialog, &enter);
        QDragLeaveEvent leave;
        QApplication::sendEvent(m_dialog, &leave);
    } else {
        QTest::keyClick(focused, action == QLatin1String("return") ? Qt::Key_Return : Qt::Key_Escape);
    }
    QCOMPARE(sent, sends ? 1 : 0);
    QVERIFY(!m_dialog->isVisible());
}

void tst_FilesSender::picturePreviewsFitThePreviewSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("preview");
    QTest::newRow("a 1000 x 3000 portrait is 350 high") << QStringLiteral("portrait.jpg") << QSize(116, 350);
    QTest::newRow("a small picture grows to fit") << QStringLiteral("small.png") << QSize(350, 175);
}

// A picture file is previewed fitted into the preview size, aspect kept, and is decoded at that
// size: the page never holds the photo whole.
void tst_FilesSender::picturePreviewsFitThePreviewSize()
{
    QFETCH(QString, name);
    QFETCH(QSize, preview);
    QCOMPARE(FILE_PREVIEW_SIZE, QSize(350, 350));
    makeDialog();
    m_dialog->setImageFile(fixture(name));
    auto *page = m_dialog->findChild<ImageFileSender *>();
    QVERIFY(qAbs(page->preview().width() - preview.width()) <= 1);
    QCOMPARE(page->preview().height(), preview.height());
    QCOMPARE(page->image().size(), page->preview().size());
    QVERIFY(page->isVisible());
}

void tst_FilesSender::lowWindowShowsThePictureWhole_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("the smallest window, 568 x 450") << QSize(568, 450);
    QTest::newRow("a window as high as the preview size") << QSize(640, 360);
    QTest::newRow("room to spare") << QSize(kHostWidth, kHostHeight);
}

// In a window lower than the preview and its caption (the smallest window the program allows)
// a tall picture is previewed whole, scaled down to the room left: its top and bottom rows show,
// not only a middle band of it.
void tst_FilesSender::lowWindowShowsThePictureWhole()
{
    QFETCH(QSize, window);
    QImage picture(600, 900, QImage::Format_RGB32);
    picture.fill(Qt::green);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixelColor(x, y, Qt::red);
            picture.setPixelColor(x, picture.height() - 1 - y, Qt::blue);
        }
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tall.png"));
    QVERIFY(picture.save(path));
    makeDialog(window);
    m_dialog->setImageFile(path);
    auto *page = m_dialog->findChild<ImageFileSender *>();
    QVERIFY(page && page->isVisible());
    const QImage shown = m_window->grab().toImage();
    const auto shows = [&shown](QColor colour) {
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor at = shown.pixelColor(x, y);
                if (qAbs(at.red() - colour.red()) + qAbs(at.green() - colour.green()) + qAbs(at.blue() - colour.blue()) < 30)
                    return true;
            }
        }
        return false;
    };
    QVERIFY(shows(Qt::green));
    QVERIFY2(shows(Qt::red), "the picture's top is cut");
    QVERIFY2(shows(Qt::blue), "the picture's bottom is cut");
}

// A probed video previews its middle frame under the play mark and keeps that frame whole as
// its thumbnail.
void tst_FilesSender::videoPreviewsItsMiddleFrame()
{
    makeDialog();
    QVERIFY(m_dialog->setVideoURL(fixture("clip.mp4")));
    auto *page = m_dialog->findChild<VideoFileSender *>();
    QCOMPARE(page->thumbnail().size(), QSize(320, 240));
    const QColor middle = page->thumbnail().toImage().pixelColor(160, 120);
    QVERIFY2(middle.green() > 200 && middle.red() < 60 && middle.blue() < 60, qPrintable(middle.name()));
    QCOMPARE(page->preview().size(), QSize(350, 262));
    QVERIFY(page->findChild<QLabel *>(QStringLiteral("VideoFileSenderPlayIcon"))->isVisible());
    QVERIFY(qAbs(page->videoInfo().duration() - 3000000) < 200000);

    // A second video that cannot be read leaves the page as it was.
    QVERIFY(!page->setVideoURL(fixture("not a video.mp4")));
    QCOMPARE(page->videoPath(), fixture("clip.mp4"));
    QCOMPARE(page->thumbnail().size(), QSize(320, 240));
}

// A row names its file as plain text, shows the suffix in its badge and the size in its unit;
// a file without a suffix has an empty badge.
void tst_FilesSender::rowsShowNameSuffixAndSize()
{
    const QString markup = m_media.writeText(QStringLiteral("<b>bold.tar.gz"), QByteArray(2048, 'x'));
    const QString bare = m_media.writeText(QStringLiteral("README"), QByteArray(10, 'x'));
    FilePreviewWidget row(nullptr);
    row.setFileName(markup);
    const QList<QLabel *> labels = row.findChildren<QLabel *>();
    QStringList texts;
    for (QLabel *label : labels) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        texts << label->text();
    }
    QCOMPARE(texts, (QStringList{"gz", "<b>bold.tar.gz", "2.0 KB"}));
    row.setFileName(bare);
    QCOMPARE(labels.at(0)->text(), QString());
    QCOMPARE(labels.at(2)->text(), QStringLiteral("10 B"));
}

// With many rows the list stops growing at the room the veil leaves above the buttons, and
// scrolls.
void tst_FilesSender::longListScrolls()
{
    makeDialog();
    QStringList names;
    for (int i = 0; i < 30; ++i)
        names << QFileInfo(m_media.writeText(QStringLiteral("many-%1.txt").arg(i), "x")).fileName();
    QVERIFY(drop(names));
    auto *area = m_dialog->findChild<CustomScrollArea *>();
    QVERIFY(area->height() < kHostHeight - 100);
    QVERIFY(area->height() > kHostHeight / 2);
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
}

// Under a real X server the dialog with a list, a picture and a video, in Persian and English,
// looks as the committed references.
void tst_FilesSender::screenshotsMatchReferences()
{
    const QByteArray mode = ScreenshotReference::mode(kScreenshotVariable);
    if (mode.isEmpty()) {
        const QString failure = ScreenshotReference::runChild(kScreenshotVariable, QTest::currentTestFunction());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const QString references = TestSupport::dataDir() + QStringLiteral("/references");
    const bool update = mode == "update";
    EmojiManager::instance()->init();
    QStringList mismatches;
    const auto check = [&](const QString &name) {
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        if (QWidget *focused = m_window->focusWidget())
            focused->clearFocus();
        if (!ScreenshotReference::matches(m_window->grab().toImage(), references, name, update))
            mismatches << name;
    };
    const QList<QPair<QString, QString>> languages{{QStringLiteral("english"), QStringLiteral("en")},
                                                    {QStringLiteral("default"), QStringLiteral("fa")}};
    for (const auto &language : languages) {
        ComposerTestSupport::useLanguage(language.first);
        makeDialog();
        QVERIFY(drop({"a.txt", "song.mp3"}));
        check(QStringLiteral("filessender-%1-list").arg(language.second));
        QVERIFY(drop({"b.txt"}));
        check(QStringLiteral("filessender-%1-onefile").arg(language.second));
        QVERIFY(drop({"portrait.jpg"}));
        check(QStringLiteral("filessender-%1-picture").arg(language.second));
        QVERIFY(drop({"clip.mp4"}));
        check(QStringLiteral("filessender-%1-video").arg(language.second));
        cleanup();
    }
    QVERIFY2(mismatches.isEmpty(), qPrintable(QStringLiteral("differ (shots in %1): %2")
                                                      .arg(QDir::tempPath(), mismatches.join(QLatin1String(", ")))));
}

QTEST_MAIN(tst_FilesSender)
#include "tst_filessender.moc"
