#include "MediaTestSupport.h"
#include "files/DownloadManager.h"
#include "kit/LanguageManager.h"
#include "media/AvatarCreator.h"
#include "media/AvatarDownloader.h"
#include "media/AvatarViewer.h"
#include "media/ImageViewer.h"
#include "model/entity/Contact.h"
#include "network/ServiceEndpoints.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "support/TestSupport.h"
#include "testserver/FileDownloadTestService.h"
#include "testserver/TestHttpServer.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

#include <memory>
#include <vector>

using namespace MediaTestSupport;

namespace {

const QSize kAvatarSize(40, 40);

// The queue is the process's: other tests' downloads may fail on it meanwhile, so only the
// failures of one address are counted.
int cancelsOf(const QSignalSpy &cancels, const QString &url)
{
    return int(std::count_if(cancels.cbegin(), cancels.cend(),
                             [&url](const QList<QVariant> &arguments) { return arguments.value(0).toString() == url; }));
}

Contact contact(const QString &id, const QString &nickname, const QString &thumbnailUrl)
{
    Contact member;
    member.setMemberID(id);
    member.setNickname(nickname);
    member.setAvatarThumbnailURL(thumbnailUrl);
    return member;
}

// A mouse release on the widget, as the window system would deliver it; whether it stayed
// accepted.
bool release(QWidget *widget, Qt::MouseButton button)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(5, 5), button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// An invalid colour for no picture.
QColor centre(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return QColor();
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The disc just inside the left edge, half-way down: the light colour of a default avatar.
QColor discEdge(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return QColor();
    return pixmap.toImage().pixelColor(3, pixmap.height() / 2);
}

void useLanguage(const QString &word)
{
    Globals::mainSettingsInstance()->setLanguage(word);
    LanguageManager::instance()->initLanguage();
}

} // namespace

class tst_MediaViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The avatar view.
    void twentyRowsShareFiveDownloads();
    void viewerKeepsOnlyItsOwnResults_data();
    void viewerKeepsOnlyItsOwnResults();
    void defaultReturnsAfterACircle_data();
    void defaultReturnsAfterACircle();
    void newViewerShowsTheUserLook();
    void failedUrlIsNotAskedForAgain();
    void canceledDownloadBringsBackTheDefault();
    void officialBadgeSitsAfterTheText_data();
    void officialBadgeSitsAfterTheText();
    void selectedLookNeedsSelectable();
    void releasesOnTheViewer_data();
    void releasesOnTheViewer();
    void deviceSizes();
    void deviceSizesAtOneAndAHalf();

    // The avatar downloader.
    void userIdGivesTheDefaultAtOnce();
    void memberWithoutPictureAnnouncesTheName();
    void eachPictureIsAnnouncedOnce();
    void defaultAvatarPixmapIcons();
    void nullPictureKeepsTheDefault();

    // The image view.
    void retriesFollowTheFirstThreeFailures();
    void newUrlHasItsOwnRetries();
    void clicksToggleTheCheckMark_data();
    void clicksToggleTheCheckMark();
    void localPictureIsStretched();

private:
    QString url(const QByteArray &path) const { return server->baseUrl() + path.mid(1); }
    QByteArray freshPath(const char *stem) { return "/media/" + QByteArray(stem) + QByteArray::number(++counter) + ".png"; }

    TestHttpServer *server = nullptr;
    FileDownloadTestService *files = nullptr;
    int counter = 0;
};

void tst_MediaViews::initTestCase()
{
    TestSupport::useQuickAvatarDownloads();
    AvatarCreator::instance();
}

void tst_MediaViews::init()
{
    // The test server plays the file server the pictures live on.
    qputenv(ServiceEndpoints::kFileServerUrlVariable, "http://127.0.0.1/");
    server = new TestHttpServer(this);
    QVERIFY(server->startPlain());
    files = new FileDownloadTestService(server);
}

void tst_MediaViews::cleanup()
{
    delete files;
    delete server;
    useLanguage(QString());
}

// Pins the shared road of list rows: twenty rows showing five avatars fetch each picture
// once, and every row ends up showing its own picture in a circle, not the default.
void tst_MediaViews::twentyRowsShareFiveDownloads()
{
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
    QStringList urls;
    for (int i = 0; i < 5; ++i) {
        const QByteArray path = freshPath("row");
        files->addFile(path, png(solid(QSize(96, 96), colors[i])), "row.png");
        urls.append(url(path));
    }
    std::vector<std::unique_ptr<AvatarViewer>> rows;
    for (int i = 0; i < 20; ++i) {
        rows.push_back(std::make_unique<AvatarViewer>());
        AvatarViewer *row = rows.back().get();
        row->setAvatarSize(kAvatarSize);
        row->setUserId(QStringLiteral("user%1").arg(i % 5));
        row->setConversationType(ConversationType::User);
        row->setAvatarUrl(urls.at(i % 5));
    }
    for (int i = 0; i < 20; ++i)
        QTRY_VERIFY_WITH_TIMEOUT(near(centre(rows.at(size_t(i))->avatarPixmap()), colors[i % 5]), 15000);
    for (const QString &one : urls)
        QCOMPARE(server->requestsTo(QUrl(one).path().toUtf8()).size(), 1);
    const QPixmap shown = rows.front()->avatarPixmap();
    QCOMPARE(shown.size(), kAvatarSize * qApp->devicePixelRatio());
    QCOMPARE(shown.toImage().pixelColor(0, 0).alpha(), 0);
}

void tst_MediaViews::viewerKeepsOnlyItsOwnResults_data()
{
    QTest::addColumn<bool>("circle");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("afterCircle");
    QTest::addColumn<bool>("shown");
    // "own" stands for the viewer's URL on the test server.
    const QString own = QStringLiteral("own");
    QTest::newRow("own circle") << true << own << 0 << kAvatarSize << false << true;
    QTest::newRow("circle of another URL") << true << "https://files.example/other.png" << 0 << kAvatarSize << false << false;
    QTest::newRow("circle of another size") << true << own << 0 << QSize(41, 40) << false << false;
    QTest::newRow("a newer circle wins") << true << own << 0 << kAvatarSize << true << true;
    QTest::newRow("own default") << false << "member" << 2 << kAvatarSize << false << true;
    QTest::newRow("default of another id") << false << "stranger" << 2 << kAvatarSize << false << false;
    QTest::newRow("default of another type") << false << "member" << 3 << kAvatarSize << false << false;
    QTest::newRow("default of another size") << false << "member" << 2 << QSize(40, 39) << false << false;
    QTest::newRow("default after the circle") << false << "member" << 2 << kAvatarSize << true << false;
}

// Pins the filter every viewer applies to the creator's broadcast: only results for its
// URL, id, type and size; a default never replaces a circle, a newer circle always does.
void tst_MediaViews::viewerKeepsOnlyItsOwnResults()
{
    QFETCH(bool, circle);
    QFETCH(QString, id);
    QFETCH(int, type);
    QFETCH(QSize, size);
    QFETCH(bool, afterCircle);
    QFETCH(bool, shown);
    AvatarViewer viewer;
    viewer.setAvatarSize(kAvatarSize);
    viewer.setUserId(QStringLiteral("member"));
    viewer.setConversationType(ConversationType::Group);
    // No route: the download fails, but only after this test is over.
    viewer.setAvatarUrl(url(freshPath("own")));
    if (id == QLatin1String("own"))
        id = viewer.avatarUrl();
    AvatarCreator *creator = AvatarCreator::instance();
    if (afterCircle) {
        emit creator->avatarReady(AvatarCreationRequest(viewer.avatarUrl(), solid(kAvatarSize, Qt::gray), kAvatarSize));
        QVERIFY(near(centre(viewer.avatarPixmap()), Qt::gray));
    }
    const QImage result = solid(size, Qt::cyan);
    if (circle) {
        emit creator->avatarReady(AvatarCreationRequest(id, result, size));
    } else {
        DefaultAvatarCreationRequest answer(id, type, size);
        answer.setImage(result);
        emit creator->defaultAvatarReady(answer);
    }
    QCOMPARE(near(centre(viewer.avatarPixmap()), Qt::cyan), shown);
}

void tst_MediaViews::defaultReturnsAfterACircle_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("shown");
    QTest::newRow("nothing: the circle stays") << "nothing" << "member" << false;
    QTest::newRow("the same id again changes nothing") << "same id" << "member" << false;
    QTest::newRow("another id (a reused row)") << "new id" << "newcomer" << true;
    QTest::newRow("an empty URL") << "empty url" << "member" << true;
    QTest::newRow("showDefaultAvatar") << "show default" << "member" << true;
    QTest::newRow("clear") << "clear" << "member" << true;
}

// Pins what lets a default avatar replace a circle that is shown: a new id, an empty URL,
// showDefaultAvatar or clear; nothing else does.
void tst_MediaViews::defaultReturnsAfterACircle()
{
    QFETCH(QString, action);
    QFETCH(QString, userId);
    QFETCH(bool, shown);
    AvatarViewer viewer;
    viewer.setAvatarSize(kAvatarSize);
    viewer.setUserId(QStringLiteral("member"));
    viewer.setConversationType(ConversationType::User);
    viewer.setAvatarUrl(url(freshPath("circle")));
    AvatarCreator *creator = AvatarCreator::instance();
    emit creator->avatarReady(AvatarCreationRequest(viewer.avatarUrl(), solid(kAvatarSize, Qt::gray), kAvatarSize));
    QVERIFY(near(centre(viewer.avatarPixmap()), Qt::gray));
    if (action == QLatin1String("same id"))
        viewer.setUserId(QStringLiteral("member"));
    else if (action == QLatin1String("new id"))
        viewer.setUserId(userId);
    else if (action == QLatin1String("empty url"))
        viewer.setAvatarUrl(QString());
    else if (action == QLatin1String("show default"))
        viewer.showDefaultAvatar(userId, ConversationType::User);
    else if (action == QLatin1String("clear"))
        viewer.clear();
    QCOMPARE(viewer.userId(), userId);
    DefaultAvatarCreationRequest answer(userId, ConversationType::User, kAvatarSize);
    answer.setImage(solid(kAvatarSize, Qt::cyan));
    emit creator->defaultAvatarReady(answer);
    QCOMPARE(near(centre(viewer.avatarPixmap()), Qt::cyan), shown);
}

// Pins the look of a viewer never told its type (the notification popup's): its default
// avatar is asked for as a user's and shown, not refused as type none.
void tst_MediaViews::newViewerShowsTheUserLook()
{
    AvatarViewer viewer;
    QCOMPARE(viewer.conversationType(), ConversationType::User);
    viewer.setUserId(QStringLiteral("popup-user"));
    viewer.setAvatarSize(QSize(50, 50));
    viewer.setAvatarUrl(QString());
    QTRY_VERIFY_WITH_TIMEOUT(near(discEdge(viewer.avatarPixmap()),
                                  AvatarCreator::avatarBackgroundColor(QStringLiteral("popup-user"))), 10000);
}

// Pins that a viewer never retries: a failed URL set again asks for nothing, and the
// failure is reported once with the default avatar kept.
void tst_MediaViews::failedUrlIsNotAskedForAgain()
{
    const QByteArray path = freshPath("broken");
    server->setRoute(path, ScriptedReply::raw("gone", 404));
    AvatarViewer viewer;
    QSignalSpy failed(&viewer, &AvatarViewer::avatarDownloadFailed);
    viewer.setAvatarSize(kAvatarSize);
    viewer.setUserId(QStringLiteral("broken-user"));
    viewer.setConversationType(ConversationType::User);
    viewer.setAvatarUrl(url(path));
    viewer.setAvatarUrl(url(path));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    viewer.setAvatarUrl(url(path));
    QTest::qWait(100);
    QCOMPARE(server->requestsTo(path).size(), 1);
    QCOMPARE(failed.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(near(discEdge(viewer.avatarPixmap()),
                                  AvatarCreator::avatarBackgroundColor(QStringLiteral("broken-user"))), 10000);
}

// Pins the cancel road: a circle already shown gives way to the default avatar again.
void tst_MediaViews::canceledDownloadBringsBackTheDefault()
{
    const QByteArray good = freshPath("good");
    files->addFile(good, png(solid(QSize(64, 64), Qt::blue)), "good.png");
    const QByteArray gone = freshPath("gone");
    server->setRoute(gone, ScriptedReply::raw("gone", 404));
    AvatarViewer viewer;
    viewer.setAvatarSize(kAvatarSize);
    viewer.setUserId(QStringLiteral("abc"));
    viewer.setConversationType(ConversationType::User);
    viewer.setAvatarUrl(url(good));
    QTRY_VERIFY_WITH_TIMEOUT(near(centre(viewer.avatarPixmap()), Qt::blue), 10000);
    QSignalSpy failed(&viewer, &AvatarViewer::avatarDownloadFailed);
    viewer.setAvatarUrl(url(gone));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!near(centre(viewer.avatarPixmap()), Qt::blue), 10000);
    QVERIFY(near(discEdge(viewer.avatarPixmap()), AvatarCreator::avatarBackgroundColor(QStringLiteral("abc"))));
}

void tst_MediaViews::officialBadgeSitsAfterTheText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QRect>("badge");
    QTest::newRow("English: bottom right") << "english" << QRect(40, 40, 20, 20);
    QTest::newRow("Persian: bottom left") << "" << QRect(0, 40, 20, 20);
}

// Pins the official badge: a third of the width, in the corner after the text's end,
// made once; later calls only show or hide it, and hiding first makes nothing.
void tst_MediaViews::officialBadgeSitsAfterTheText()
{
    QFETCH(QString, language);
    QFETCH(QRect, badge);
    useLanguage(language);
    AvatarViewer viewer;
    viewer.setAvatarSize(QSize(60, 60));
    viewer.setOfficialBadge(false);
    QCOMPARE(viewer.findChildren<QLabel *>().size(), 0);
    viewer.setOfficialBadge(true);
    const QList<QLabel *> labels = viewer.findChildren<QLabel *>();
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first()->geometry(), badge);
    QVERIFY(!labels.first()->pixmap(Qt::ReturnByValue).isNull());
    viewer.setOfficialBadge(false);
    QVERIFY(labels.first()->isHidden());
    viewer.setAvatarSize(QSize(90, 90));
    viewer.setOfficialBadge(true);
    QCOMPARE(viewer.findChildren<QLabel *>().size(), 1);
    QCOMPARE(labels.first()->geometry(), badge);
    QVERIFY(!labels.first()->isHidden());
}

// Pins the selected look: only a selectable viewer shows the disc, ring and check mark,
// and avatarPixmap stays the plain avatar.
void tst_MediaViews::selectedLookNeedsSelectable()
{
    AvatarViewer viewer;
    viewer.setAvatarSize(kAvatarSize);
    viewer.setAvatarPixmap(QPixmap::fromImage(solid(kAvatarSize, Qt::yellow)));
    viewer.setSelected(true);
    QVERIFY(near(viewer.pixmap(Qt::ReturnByValue).toImage().pixelColor(1, 20), Qt::yellow));
    viewer.setSelectable(true);
    QVERIFY(near(viewer.pixmap(Qt::ReturnByValue).toImage().pixelColor(1, 20), Qt::yellow));
    viewer.setSelected(true);
    const QImage look = viewer.pixmap(Qt::ReturnByValue).toImage();
    QCOMPARE(look.size(), kAvatarSize * qApp->devicePixelRatio());
    QVERIFY(near(look.pixelColor(1, look.height() / 2), QColor("#186a7c"), 40));
    QVERIFY(near(look.pixelColor(look.width() / 2, look.height() / 2), Qt::yellow));
    QVERIFY(near(centre(viewer.avatarPixmap()), Qt::yellow));
    viewer.setSelected(false);
    QVERIFY(near(viewer.pixmap(Qt::ReturnByValue).toImage().pixelColor(1, 20), Qt::yellow));
}

void tst_MediaViews::releasesOnTheViewer_data()
{
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("left on a clickable viewer") << true << int(Qt::LeftButton) << 1 << true;
    QTest::newRow("right on a clickable viewer is swallowed") << true << int(Qt::RightButton) << 0 << true;
    QTest::newRow("left on a plain viewer goes on") << false << int(Qt::LeftButton) << 0 << false;
    QTest::newRow("right on a plain viewer goes on") << false << int(Qt::RightButton) << 0 << false;
}

// Pins the clicks: a clickable viewer reports a left release and keeps every release; a
// viewer that is not clickable passes every release on to the row around it.
void tst_MediaViews::releasesOnTheViewer()
{
    QFETCH(bool, clickable);
    QFETCH(int, button);
    QFETCH(int, clicks);
    QFETCH(bool, accepted);
    AvatarViewer viewer;
    viewer.setClickable(clickable);
    QSignalSpy clicked(&viewer, &AvatarViewer::onClick);
    QCOMPARE(release(&viewer, Qt::MouseButton(button)), accepted);
    QCOMPARE(clicked.size(), clicks);
}

// Pins the sizes in device pixels at this run's ratio (1, or 1.5 in the run that
// deviceSizesAtOneAndAHalf starts): a 45 x 45 viewer gets a 68 x 68 default avatar and a
// 67 x 67 circle, shown at the widget's ratio so that they fill 45 logical pixels; the
// downloader's default avatar and the selected look are truncated like the circle.
void tst_MediaViews::deviceSizes()
{
    const bool high = runsAtHighRatio();
    QCOMPARE(qApp->devicePixelRatio(), high ? kHighRatio : 1.0);
    const QSize logical(45, 45);
    const QSize truncated = high ? QSize(67, 67) : logical;
    const QByteArray path = freshPath("ratio");
    const QImage picture = stripes(QSize(200, 100));
    files->addFile(path, png(picture), "ratio.png");
    AvatarViewer viewer;
    viewer.setAvatarSize(logical);
    viewer.setUserId(QStringLiteral("ratio-user"));
    viewer.setConversationType(ConversationType::User);
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.avatarPixmap().isNull(), 10000);
    QCOMPARE(viewer.avatarPixmap().size(), high ? QSize(68, 68) : logical);
    QCOMPARE(viewer.avatarPixmap().devicePixelRatioF(), qApp->devicePixelRatio());

    viewer.setAvatarUrl(url(path));
    QString why;
    QTRY_VERIFY_WITH_TIMEOUT(isCircleOf(viewer.avatarPixmap().toImage(), picture, &why), 10000);
    QCOMPARE(viewer.avatarPixmap().size(), truncated);
    QVERIFY(viewer.avatarPixmap().width() / viewer.avatarPixmap().devicePixelRatioF() <= logical.width());

    viewer.setSelectable(true);
    viewer.setSelected(true);
    QCOMPARE(viewer.pixmap(Qt::ReturnByValue).size(), truncated);
    QCOMPARE(AvatarDownloader::defaultAvatarPixmap(ConversationType::Group, QStringLiteral("g"), logical).size(),
             truncated);
}

void tst_MediaViews::deviceSizesAtOneAndAHalf()
{
    if (runsAtHighRatio())
        QSKIP("this is the run at 1.5");
    QString output;
    QVERIFY2(passesAtRatio(QStringLiteral("deviceSizes"), kHighRatio, &output), qPrintable(output));
}

// Pins the downloader's start: the id alone gives its default avatar (user look) at once,
// unannounced.
void tst_MediaViews::userIdGivesTheDefaultAtOnce()
{
    AvatarDownloader downloader;
    QSignalSpy changed(&downloader, &AvatarDownloader::avatarChanged);
    downloader.setUserId(QStringLiteral("sender"));
    QVERIFY(!downloader.avatar().isNull());
    QCOMPARE(downloader.avatar().toImage(),
             AvatarDownloader::defaultAvatarPixmap(ConversationType::User, QStringLiteral("sender"),
                                                   QSize(30, 30)).toImage());
    QCOMPARE(changed.size(), 0);
}

// Pins the name-only announcement of a member without a picture: a null pixmap, the
// display name, the default avatar kept.
void tst_MediaViews::memberWithoutPictureAnnouncesTheName()
{
    AvatarDownloader downloader;
    downloader.setUserId(QStringLiteral("m1"));
    const QPixmap before = downloader.avatar();
    QSignalSpy changed(&downloader, &AvatarDownloader::avatarChanged);
    downloader.setContact(contact(QStringLiteral("m1"), QStringLiteral("Mina"), QString()));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("m1"));
    QCOMPARE(changed.at(0).at(1).toString(), QStringLiteral("Mina"));
    QVERIFY(changed.at(0).at(2).value<QPixmap>().isNull());
    QCOMPARE(downloader.avatar().toImage(), before.toImage());
    QCOMPARE(downloader.userNickName(), QStringLiteral("Mina"));
}

// Pins that every member-list answer with a picture gives one announcement when the
// picture arrives, however often it was connected, and that a 200 x 100 thumbnail is
// squeezed whole into the circle.
void tst_MediaViews::eachPictureIsAnnouncedOnce()
{
    const QByteArray path = freshPath("member");
    const QImage picture = stripes(QSize(200, 100));
    files->addFile(path, png(picture), "member.png");
    AvatarDownloader downloader;
    downloader.setAvatarSize(QSize(80, 80));
    downloader.setUserId(QStringLiteral("m2"));
    QSignalSpy changed(&downloader, &AvatarDownloader::avatarChanged);
    downloader.setContact(contact(QStringLiteral("m2"), QStringLiteral("Sara"), url(path)));
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 10000);
    downloader.setContact(contact(QStringLiteral("m2"), QStringLiteral("Sara B"), url(path)));
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, 10000);
    QTest::qWait(50);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(1).toString(), QStringLiteral("Sara B"));
    const QImage avatar = changed.at(1).at(2).value<QPixmap>().toImage();
    QCOMPARE(avatar.size(), QSize(80, 80) * qApp->devicePixelRatio());
    QString why;
    QVERIFY2(isCircleOf(avatar, picture, &why), qPrintable(why));
    QCOMPARE(downloader.avatar().toImage(), avatar);
}

// Pins the icons of the static default avatar: bots draw the user's, groups and channels
// their own; the colours come from the id.
void tst_MediaViews::defaultAvatarPixmapIcons()
{
    const QString id = QStringLiteral("abc");
    const auto drawn = [&id](ConversationType::Type type) {
        return AvatarDownloader::defaultAvatarPixmap(type, id, QSize(64, 64)).toImage();
    };
    QCOMPARE(drawn(ConversationType::Bot), drawn(ConversationType::User));
    QVERIFY(drawn(ConversationType::Group) != drawn(ConversationType::User));
    QVERIFY(drawn(ConversationType::Channel) != drawn(ConversationType::User));
    QVERIFY(drawn(ConversationType::Channel) != drawn(ConversationType::Group));
    const QImage user = drawn(ConversationType::User);
    QCOMPARE(user.pixelColor(0, 0).alpha(), 0);
    QVERIFY(near(user.pixelColor(3, user.height() / 2), AvatarCreator::avatarBackgroundColor(id)));
}

// Pins that a picture that did not decode (the file handle refuses oversized ones before
// decoding) leaves the default avatar in place: the viewer asks the creator for nothing,
// the downloader announces nothing.
void tst_MediaViews::nullPictureKeepsTheDefault()
{
    AvatarViewer viewer;
    viewer.setAvatarSize(kAvatarSize);
    viewer.setUserId(QStringLiteral("abc"));
    viewer.setConversationType(ConversationType::User);
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.avatarPixmap().isNull(), 10000);
    const QImage shown = viewer.avatarPixmap().toImage();
    QSignalSpy circles(AvatarCreator::instance(), &AvatarCreator::avatarReady);
    viewer.setAvatarUrl(url(freshPath("undecoded")));
    viewer.imageReady(QImage());
    QTest::qWait(50);
    QCOMPARE(circles.size(), 0);
    QCOMPARE(viewer.avatarPixmap().toImage(), shown);

    AvatarDownloader downloader;
    downloader.setUserId(QStringLiteral("abc"));
    const QImage before = downloader.avatar().toImage();
    QSignalSpy changed(&downloader, &AvatarDownloader::avatarChanged);
    downloader.imageReady(QImage());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(downloader.avatar().toImage(), before);
}

// Pins the retry rule: the 30 s timer is armed after the first, second and third failure
// of a URL and not after the fourth, and a later ask still shows the picture. The timer is
// checked, not waited for: each retry is started by hand.
void tst_MediaViews::retriesFollowTheFirstThreeFailures()
{
    const QByteArray path = freshPath("background");
    server->setRoute(path, ScriptedReply::raw("busy", 503));
    DownloadManager *queue = DownloadManager::avatarThumbnailInstance();
    QSignalSpy failures(queue, &DownloadManager::downloadCanceled);
    ImageViewer viewer(nullptr, true, false);
    viewer.setImageSize(QSize(120, 90));
    QSignalSpy ready(&viewer, &ImageViewer::imageIsReady);
    viewer.setUrl(url(path));
    for (int failure = 1; failure <= 4; ++failure) {
        QTRY_COMPARE_WITH_TIMEOUT(cancelsOf(failures, url(path)), failure, 10000);
        const bool armed = failure <= ImageViewer::kMaxRetries;
        QCOMPARE(viewer.retryTimer().isActive(), armed);
        if (!armed)
            break;
        QCOMPARE(viewer.retryTimer().interval(), 30000);
        QVERIFY(viewer.retryTimer().isSingleShot());
        viewer.retryDownload();
    }
    QCOMPARE(server->requestsTo(path).size(), 4);
    QVERIFY(ready.isEmpty());

    files->addFile(path, png(solid(QSize(400, 300), Qt::darkGreen)), "bg.png");
    viewer.retryDownload();
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 1, 10000);
    QVERIFY(viewer.isImageReady());
    QCOMPARE(viewer.pixmap(Qt::ReturnByValue).size(), QSize(120, 90));
    QCOMPARE(viewer.sourcePixmap().size(), QSize(400, 300));
    QVERIFY(!viewer.retryTimer().isActive());
}

// Pins that the retries are counted per URL: a picture that used up its three leaves the
// next URL given to the same viewer (the settings preview) three of its own.
void tst_MediaViews::newUrlHasItsOwnRetries()
{
    const QByteArray first = freshPath("preview");
    const QByteArray second = freshPath("preview");
    server->setRoute(first, ScriptedReply::raw("gone", 404));
    server->setRoute(second, ScriptedReply::raw("gone", 404));
    QSignalSpy failures(DownloadManager::avatarThumbnailInstance(), &DownloadManager::downloadCanceled);
    ImageViewer viewer;
    viewer.setUrl(url(first));
    for (int failure = 1; failure <= 4; ++failure) {
        QTRY_COMPARE_WITH_TIMEOUT(cancelsOf(failures, url(first)), failure, 10000);
        if (failure < 4)
            viewer.retryDownload();
    }
    QVERIFY(!viewer.retryTimer().isActive());
    viewer.setUrl(url(second));
    QTRY_COMPARE_WITH_TIMEOUT(cancelsOf(failures, url(second)), 1, 10000);
    QVERIFY(viewer.retryTimer().isActive());
}

void tst_MediaViews::clicksToggleTheCheckMark_data()
{
    QTest::addColumn<bool>("selectable");
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("two left clicks select then deselect") << true << int(Qt::LeftButton)
                                                         << QStringList{"bg-7", ""};
    QTest::newRow("a right click does nothing") << true << int(Qt::RightButton) << QStringList();
    QTest::newRow("not selectable does nothing") << false << int(Qt::LeftButton) << QStringList();
}

// Pins the selection by click: the id when selected, an empty text when deselected, the
// check mark in the bottom-right corner; setSelected shows it without a report.
void tst_MediaViews::clicksToggleTheCheckMark()
{
    QFETCH(bool, selectable);
    QFETCH(int, button);
    QFETCH(QStringList, reported);
    ImageViewer viewer(nullptr, selectable, false);
    viewer.setFixedSize(120, 90);
    viewer.setId(QStringLiteral("bg-7"));
    QSignalSpy selected(&viewer, &ImageViewer::imageSelected);
    QLabel *check = viewer.findChild<QLabel *>();
    QVERIFY(check);
    QVERIFY(check->isHidden());
    release(&viewer, Qt::MouseButton(button));
    if (!reported.isEmpty()) {
        QVERIFY(!check->isHidden());
        QCOMPARE(check->geometry().bottomRight(), QPoint(119, 89));
        QCOMPARE(check->size(), QSize(20, 20));
    }
    release(&viewer, Qt::MouseButton(button));
    QStringList ids;
    for (const QList<QVariant> &signal : qAsConst(selected))
        ids.append(signal.at(0).toString());
    QCOMPARE(ids, reported);
    QVERIFY(check->isHidden());

    viewer.setSelected(true);
    QVERIFY(!check->isHidden());
    QCOMPARE(selected.size(), reported.size());
}

// Pins the local picture: stretched to the image size, reported ready; a file that cannot
// be read is ready too, with nothing shown.
void tst_MediaViews::localPictureIsStretched()
{
    const QString path = QDir::temp().filePath(QStringLiteral("local-bg.png"));
    QVERIFY(solid(QSize(400, 300), Qt::darkRed).save(path, "PNG"));
    ImageViewer viewer;
    viewer.setImageSize(QSize(120, 120));
    QSignalSpy ready(&viewer, &ImageViewer::imageIsReady);
    viewer.setLocalImage(path);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.at(0).at(0).value<ImageViewer *>(), &viewer);
    QCOMPARE(viewer.pixmap(Qt::ReturnByValue).size(), QSize(120, 120));

    ImageViewer unreadable;
    unreadable.setImageSize(QSize(120, 120));
    unreadable.setLocalImage(path + QStringLiteral(".missing"));
    QVERIFY(unreadable.isImageReady());
    QVERIFY(unreadable.pixmap(Qt::ReturnByValue).isNull());
}

QTEST_MAIN(tst_MediaViews)
#include "tst_mediaviews.moc"
