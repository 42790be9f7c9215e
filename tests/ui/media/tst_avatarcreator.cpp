#include "MediaTestSupport.h"
#include "media/AvatarCreator.h"
#include "media/DefaultAvatarColors.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>


using namespace MediaTestSupport;

namespace {

const QString kPersianText = QStringLiteral("\u0633\u0644\u0627\u0645");

// The rule written out plainly, for texts whose sum is 0 or more.
int plainIndex(const QString &text)
{
    int sum = 0;
    for (const QChar unit : text)
        if (unit.unicode() <= 0xFF)
            sum += static_cast<signed char>(unit.unicode());
    return sum % 10;
}

// Waits for the next result of the given signal and hands it back.
template <typename Result>
Result nextResult(QSignalSpy &spy, int index)
{
    if (spy.size() <= index && !spy.wait(10000))
        return Result();
    return spy.at(index).at(0).value<Result>();
}

} // namespace

class tst_AvatarCreator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void colourRule_data();
    void colourRule();
    void everyTextPicksAListedColour();
    void defaultAvatarKey_data();
    void defaultAvatarKey();
    void emptyRequestsGiveNoSignal_data();
    void emptyRequestsGiveNoSignal();
    void duplicatePicturesAreMerged();
    void pictureIsSqueezedIntoACircle();
    void defaultAvatarLooksLikeItsColours();
    void sameColourTypeAndSizeAreDrawnOnce();
    void deviceSizes_data();
    void deviceSizes();
    void deviceSizesAtOneAndAHalf();
    void drawingLetsGoOfItsIconsWhenDone();

private:
    AvatarCreator *creator = nullptr;
};

void tst_AvatarCreator::initTestCase()
{
    creator = AvatarCreator::instance();
    QVERIFY(QMetaType::type("AvatarCreationRequest") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("DefaultAvatarCreationRequest") != QMetaType::UnknownType);
}

void tst_AvatarCreator::colourRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("strong");
    QTest::addColumn<QString>("light");
    QTest::newRow("abc sums to 294") << "abc" << 4 << "#4e7cff" << "#d9e8ff";
    QTest::newRow("empty text") << "" << 0 << "#e93249" << "#f7cfd4";
    QTest::newRow("Persian letters add nothing") << kPersianText << 0 << "#e93249" << "#f7cfd4";
    QTest::newRow("Persian beside ASCII counts the ASCII") << kPersianText + "a" << 7 << "#07bcda" << "#c4eaf0";
    QTest::newRow("one digit") << "5" << 3 << "#02bb7d" << "#c6efe0";
    // U+00FF reads as -1: its remainder is -1, taken as 9.
    QTest::newRow("y with diaeresis sums to -1") << QString(QChar(0xFF)) << 9 << "#c7cc00" << "#ecedc7";
    QTest::newRow("U+0080 sums to -128") << QString(QChar(0x80)) << 2 << "#ffab00" << "#f7ebc7";
    QTest::newRow("Latin-1 and ASCII balancing to 0") << QString(QChar(0x9F)) + "a" << 0 << "#e93249" << "#f7cfd4";
}

// Pins the colour pair a text gets: the signed-byte sum of its units up to 0xFF modulo 10,
// the non-negative remainder for a negative sum, the same pair from both lists.
void tst_AvatarCreator::colourRule()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, strong);
    QFETCH(QString, light);
    QCOMPARE(colorIndexForText(text), index);
    QCOMPARE(AvatarCreator::avatarColor(text).name(), strong);
    QCOMPARE(AvatarCreator::avatarBackgroundColor(text).name(), light);
}

// Pins that no text falls outside the lists, and that a text whose sum is 0 or more keeps
// the plain rule's colour: random texts of ASCII, Latin-1 and Persian letters.
void tst_AvatarCreator::everyTextPicksAListedColour()
{
    QRandomGenerator random(41);
    int negative = 0;
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = random.bounded(12);
        int sum = 0;
        for (int i = 0; i < length; ++i) {
            const ushort ranges[] = {ushort(0x20 + random.bounded(0x5F)), ushort(0x80 + random.bounded(0x80)),
                                     ushort(0x0627 + random.bounded(0x20))};
            const ushort unit = ranges[random.bounded(3)];
            text.append(QChar(unit));
            if (unit <= 0xFF)
                sum += static_cast<signed char>(unit);
        }
        const int index = colorIndexForText(text);
        QVERIFY2(index >= 0 && index < defaultAvatarColors().size(), qPrintable(text));
        QCOMPARE(AvatarCreator::avatarColor(text), defaultAvatarColors().at(index));
        if (sum >= 0)
            QCOMPARE(index, plainIndex(text));
        else
            ++negative;
    }
    QVERIFY(negative > 100);
}

void tst_AvatarCreator::defaultAvatarKey_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("key");
    QTest::newRow("user") << "abc" << 1 << QSize(40, 40) << "USER_#4e7cff_40x40";
    QTest::newRow("group") << "abc" << 2 << QSize(40, 30) << "GROUP_#4e7cff_40x30";
    QTest::newRow("channel") << "" << 3 << QSize(60, 60) << "CHANNEL_#e93249_60x60";
    QTest::newRow("a bot shares the channel's") << "abc" << 4 << QSize(40, 40) << "CHANNEL_#4e7cff_40x40";
    QTest::newRow("no type is a user") << "abc" << 0 << QSize(40, 40) << "USER_#4e7cff_40x40";
    QTest::newRow("an unknown type is a user") << "abc" << 9 << QSize(40, 40) << "USER_#4e7cff_40x40";
}

// Pins the cache key: folded type word, the strong colour's lower-case name, device size;
// no id, so ids of one colour share an image.
void tst_AvatarCreator::defaultAvatarKey()
{
    QFETCH(QString, userId);
    QFETCH(int, type);
    QFETCH(QSize, size);
    QFETCH(QString, key);
    QCOMPARE(AvatarCreator::defaultAvatarKey(userId, type, size), key);
}

void tst_AvatarCreator::emptyRequestsGiveNoSignal_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QSize>("size");
    const QImage image = solid(QSize(8, 8), Qt::red);
    QTest::newRow("picture: null image") << true << "u" << 0 << QImage() << QSize(40, 40);
    QTest::newRow("picture: empty id") << true << "" << 0 << image << QSize(40, 40);
    QTest::newRow("picture: no width") << true << "u" << 0 << image << QSize(0, 40);
    QTest::newRow("picture: invalid size") << true << "u" << 0 << image << QSize(-1, -1);
    QTest::newRow("default: no type") << false << "u" << 0 << QImage() << QSize(40, 40);
    QTest::newRow("default: empty id") << false << "" << 1 << QImage() << QSize(40, 40);
    QTest::newRow("default: no height") << false << "u" << 1 << QImage() << QSize(40, 0);
}

// Pins that a request without id, picture, type or a positive size is dropped unanswered,
// and that a valid request made after it is answered alone.
void tst_AvatarCreator::emptyRequestsGiveNoSignal()
{
    QFETCH(bool, picture);
    QFETCH(QString, id);
    QFETCH(int, type);
    QFETCH(QImage, image);
    QFETCH(QSize, size);
    QSignalSpy pictures(creator, &AvatarCreator::avatarReady);
    QSignalSpy defaults(creator, &AvatarCreator::defaultAvatarReady);
    if (picture) {
        creator->makeAvatar(id, image, size);
        creator->makeAvatar(QStringLiteral("valid"), solid(QSize(8, 8), Qt::blue), QSize(20, 20));
    } else {
        creator->makeDefaultAvatar(id, ConversationType::Type(type), size);
        creator->makeDefaultAvatar(QStringLiteral("valid"), ConversationType::User, QSize(20, 20));
    }
    QSignalSpy &answered = picture ? pictures : defaults;
    QVERIFY(answered.wait(10000));
    QTest::qWait(20);
    QCOMPARE(pictures.size() + defaults.size(), 1);
    const QString answeredId = picture ? answered.at(0).at(0).value<AvatarCreationRequest>().id()
                                       : answered.at(0).at(0).value<DefaultAvatarCreationRequest>().userId();
    QCOMPARE(answeredId, QStringLiteral("valid"));
}

// Pins the merging of equal requests (id and size): two asks made before the first is
// finished give one answer, the first picture in a circle; another size is its own job.
void tst_AvatarCreator::duplicatePicturesAreMerged()
{
    QSignalSpy ready(creator, &AvatarCreator::avatarReady);
    const QString id = QStringLiteral("https://files.example/avatars/dup.png");
    creator->makeAvatar(id, solid(QSize(64, 64), Qt::red), QSize(40, 40));
    creator->makeAvatar(id, solid(QSize(64, 64), Qt::blue), QSize(40, 40));
    creator->makeAvatar(id, solid(QSize(64, 64), Qt::blue), QSize(30, 30));
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 2, 10000);
    QTest::qWait(20);
    QCOMPARE(ready.size(), 2);
    const auto first = ready.at(0).at(0).value<AvatarCreationRequest>();
    QCOMPARE(first.id(), id);
    QCOMPARE(first.size(), QSize(40, 40));
    QVERIFY(near(first.image().pixelColor(20, 20), Qt::red));
    QCOMPARE(ready.at(1).at(0).value<AvatarCreationRequest>().size(), QSize(30, 30));
}

// Pins that a 200 x 100 picture is stretched into the circle whole, not cropped to its
// middle: all four stripes show, rendered pixel for pixel against the squeezed picture.
void tst_AvatarCreator::pictureIsSqueezedIntoACircle()
{
    QSignalSpy ready(creator, &AvatarCreator::avatarReady);
    const QImage picture = stripes(QSize(200, 100));
    creator->makeAvatar(QStringLiteral("stripes"), picture, QSize(100, 100));
    const auto result = nextResult<AvatarCreationRequest>(ready, 0);
    const QImage circle = result.image();
    QCOMPARE(circle.size(), QSize(100, 100) * qApp->devicePixelRatio());
    QString why;
    QVERIFY2(isCircleOf(circle, picture, &why), qPrintable(why));
}

// Pins the default avatar's look: transparent corners, a disc of the light colour, and the
// type's icon in the strong colour upon it.
void tst_AvatarCreator::defaultAvatarLooksLikeItsColours()
{
    QSignalSpy ready(creator, &AvatarCreator::defaultAvatarReady);
    const QString id = QStringLiteral("abc");
    creator->makeDefaultAvatar(id, ConversationType::Group, QSize(80, 80));
    const QImage avatar = nextResult<DefaultAvatarCreationRequest>(ready, 0).image();
    QVERIFY(!avatar.isNull());
    const int side = avatar.width();
    QCOMPARE(avatar.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(avatar.pixelColor(side - 1, side - 1).alpha(), 0);
    QVERIFY(near(avatar.pixelColor(3, side / 2), AvatarCreator::avatarBackgroundColor(id)));
    int strong = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            strong += near(avatar.pixelColor(x, y), AvatarCreator::avatarColor(id)) ? 1 : 0;
    QVERIFY2(strong > side * side / 10, qPrintable(QString::number(strong)));
}

// Pins the cache: ids of one colour, one folded type and one size share one drawing; a
// bot's avatar is the channel's.
void tst_AvatarCreator::sameColourTypeAndSizeAreDrawnOnce()
{
    QSignalSpy ready(creator, &AvatarCreator::defaultAvatarReady);
    const int before = creator->defaultAvatarDrawCount();
    // "abc" and "cab" sum alike; "channel-1" and the bot differ only in type.
    creator->makeDefaultAvatar(QStringLiteral("abc"), ConversationType::User, QSize(52, 52));
    creator->makeDefaultAvatar(QStringLiteral("cab"), ConversationType::User, QSize(52, 52));
    creator->makeDefaultAvatar(QStringLiteral("channel-1"), ConversationType::Channel, QSize(52, 52));
    creator->makeDefaultAvatar(QStringLiteral("channel-1"), ConversationType::Bot, QSize(52, 52));
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 4, 10000);
    QCOMPARE(creator->defaultAvatarDrawCount() - before, 2);
    const auto image = [&ready](int i) { return ready.at(i).at(0).value<DefaultAvatarCreationRequest>().image(); };
    QCOMPARE(image(1), image(0));
    QCOMPARE(image(3), image(2));
    QVERIFY(image(0) != image(2));
    QCOMPARE(ready.at(1).at(0).value<DefaultAvatarCreationRequest>().userId(), QStringLiteral("cab"));
    QCOMPARE(ready.at(3).at(0).value<DefaultAvatarCreationRequest>().type(), int(ConversationType::Bot));
}

// Pins that the type icons, decoded at the work size (a megabyte each) for the first default
// avatars of a start, go once no drawing waits, and stayed for the whole run before: and
// that an avatar drawn after that looks as one drawn with the icons of before.
void tst_AvatarCreator::drawingLetsGoOfItsIconsWhenDone()
{
    QSignalSpy ready(creator, &AvatarCreator::defaultAvatarReady);
    const qint64 before = TestSupport::liveHeapBytes();
    creator->makeDefaultAvatar(QStringLiteral("icons-1"), ConversationType::User, QSize(60, 60));
    creator->makeDefaultAvatar(QStringLiteral("icons-1"), ConversationType::Group, QSize(60, 60));
    creator->makeDefaultAvatar(QStringLiteral("icons-1"), ConversationType::Channel, QSize(60, 60));
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 3, 10000);
    const QImage first = ready.at(2).at(0).value<DefaultAvatarCreationRequest>().image();
    const qint64 kept = TestSupport::liveHeapBytes() - before;
    QVERIFY2(kept < 512 * 1024, qPrintable(QStringLiteral("%1 bytes kept").arg(kept)));

    // Another size of the same id and type is drawn anew, with the icons read again.
    creator->makeDefaultAvatar(QStringLiteral("icons-1"), ConversationType::Channel, QSize(61, 61));
    QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 4, 10000);
    const QImage again = ready.at(3).at(0).value<DefaultAvatarCreationRequest>().image();
    QVERIFY(!again.isNull());
    // The icon is drawn in the strong colour: its share of the picture is as before.
    const auto strongShare = [](const QImage &avatar) {
        int strong = 0;
        for (int y = 0; y < avatar.height(); ++y)
            for (int x = 0; x < avatar.width(); ++x)
                strong += near(avatar.pixelColor(x, y), AvatarCreator::avatarColor(QStringLiteral("icons-1"))) ? 1 : 0;
        return double(strong) / (avatar.width() * avatar.height());
    };
    QVERIFY2(strongShare(first) > 0.1, qPrintable(QString::number(strongShare(first))));
    QVERIFY2(qAbs(strongShare(again) - strongShare(first)) < 0.02,
             qPrintable(QStringLiteral("%1 against %2").arg(strongShare(again)).arg(strongShare(first))));
}

void tst_AvatarCreator::deviceSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("circleAtOne");
    QTest::addColumn<QSize>("circleAtHigh");
    QTest::addColumn<QSize>("defaultAtOne");
    QTest::addColumn<QSize>("defaultAtHigh");
    // At 1.5 a picture's side is truncated (67.5 to 67), a default avatar's rounded (68).
    QTest::newRow("45 x 45") << QSize(45, 45) << QSize(45, 45) << QSize(67, 67) << QSize(45, 45) << QSize(68, 68);
    QTest::newRow("40 x 40") << QSize(40, 40) << QSize(40, 40) << QSize(60, 60) << QSize(40, 40) << QSize(60, 60);
    QTest::newRow("33 x 33") << QSize(33, 33) << QSize(33, 33) << QSize(49, 49) << QSize(33, 33) << QSize(50, 50);
}

// Pins the results' sizes in device pixels at the ratio this run has (1, or 1.5 in the
// run deviceSizesAtOneAndAHalf starts), and that the picture stays a squeezed circle.
void tst_AvatarCreator::deviceSizes()
{
    QFETCH(QSize, size);
    QFETCH(QSize, circleAtOne);
    QFETCH(QSize, circleAtHigh);
    QFETCH(QSize, defaultAtOne);
    QFETCH(QSize, defaultAtHigh);
    const bool high = runsAtHighRatio();
    QCOMPARE(qApp->devicePixelRatio(), high ? kHighRatio : 1.0);
    QSignalSpy circles(creator, &AvatarCreator::avatarReady);
    QSignalSpy defaults(creator, &AvatarCreator::defaultAvatarReady);
    const QImage picture = stripes(QSize(200, 100));
    creator->makeAvatar(QStringLiteral("sizes"), picture, size);
    creator->makeDefaultAvatar(QStringLiteral("sizes"), ConversationType::User, size);
    const QImage circle = nextResult<AvatarCreationRequest>(circles, 0).image();
    const QImage avatar = nextResult<DefaultAvatarCreationRequest>(defaults, 0).image();
    QCOMPARE(circle.size(), high ? circleAtHigh : circleAtOne);
    QCOMPARE(avatar.size(), high ? defaultAtHigh : defaultAtOne);
    QString why;
    QVERIFY2(isCircleOf(circle, picture, &why), qPrintable(why));
}

// Runs deviceSizes again in a process whose device pixel ratio is 1.5.
void tst_AvatarCreator::deviceSizesAtOneAndAHalf()
{
    if (runsAtHighRatio())
        QSKIP("this is the run at 1.5");
    QString output;
    QVERIFY2(passesAtRatio(QStringLiteral("deviceSizes"), kHighRatio, &output), qPrintable(output));
}

QTEST_MAIN(tst_AvatarCreator)
#include "tst_avatarcreator.moc"
