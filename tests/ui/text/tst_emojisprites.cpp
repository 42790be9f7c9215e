#include "support/LogCapture.h"
#include "support/TestSupport.h"
#include "text/EmojiEntry.h"
#include "text/EmojiInstance.h"
#include "text/EmojiManager.h"
#include "text/UniversalImages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kEmojiCount = 2504;
constexpr int kFileCount = 5;
constexpr int kSprite = UniversalImages::SpriteSize;
// Small pages keep the files quick to write and read; the layout is the same at any size.
constexpr int kSize = 8;
constexpr int kSmallSize = 20;
constexpr int kLargeSize = 27;

// Every sprite of the synthetic sheets is one opaque colour that spells its index, four bits
// to a channel, so a pixel names the sprite it came from even after smooth scaling.
QRgb colourOf(int index)
{
    return qRgb(16 * (index & 15) + 8, 16 * ((index >> 4) & 15) + 8, 16 * ((index >> 8) & 15) + 8);
}

// The index a pixel spells, -1 for a transparent pixel, -2 for anything else.
int indexOf(QRgb pixel)
{
    if (qAlpha(pixel) == 0)
        return -1;
    if (qAlpha(pixel) != 255)
        return -2;
    return (qRed(pixel) >> 4) | (qGreen(pixel) >> 4) << 4 | (qBlue(pixel) >> 4) << 8;
}

int rowsOf(int file)
{
    return file + 1 < kFileCount ? 16 : 15;
}

QImage syntheticSheet(int file)
{
    QImage sheet(32 * kSprite, rowsOf(file) * kSprite, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    for (int slot = 0; slot < 512; ++slot) {
        const int index = file * 512 + slot;
        if (index < kEmojiCount)
            painter.fillRect(slot % 32 * kSprite, slot / 32 * kSprite, kSprite, kSprite, QColor(colourOf(index)));
    }
    return sheet;
}

QByteArray webpOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "WEBP", 100) ? bytes : QByteArray();
}

// A file replaced by rename gets a new inode; one only read keeps its own.
quint64 inodeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

// A second name keeps the file's inode from being handed to a new file once the cache
// drops the first name.
bool pinInode(const QString &path)
{
    return ::link(QFile::encodeName(path).constData(),
                  QFile::encodeName(path + QStringLiteral(".pinned")).constData()) == 0;
}

QString cacheFile(int size, int file)
{
    return UniversalImages::cachePath(size, file);
}

// The page stored in a cache file, checked against its header and digest trailer.
QImage pageOfFile(const QByteArray &bytes, int size, int file)
{
    const int width = 32 * size;
    const int height = rowsOf(file) * size;
    const int pixelBytes = width * height * 4;
    if (bytes.size() != 16 + pixelBytes + 32)
        return QImage();
    const auto *header = reinterpret_cast<const uchar *>(bytes.constData());
    const qint32 fields[] = {1, size, width, height};
    for (int field = 0; field < 4; ++field) {
        if (qFromBigEndian<qint32>(header + 4 * field) != fields[field])
            return QImage();
    }
    if (QCryptographicHash::hash(bytes.left(16 + pixelBytes), QCryptographicHash::Sha256) != bytes.right(32))
        return QImage();
    return QImage(header + 16, width, height, width * 4, QImage::Format_ARGB32_Premultiplied).copy();
}

// Empty when every sprite slot of the page holds its own index all over and the slots past
// the last emoji are transparent; otherwise where it first differs.
QString placementFault(const QImage &page, int size, int file)
{
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const int index = file * 512 + y / size * 32 + x / size;
            const int expected = index < kEmojiCount ? index : -1;
            const int found = indexOf(page.pixel(x, y));
            if (found != expected)
                return QStringLiteral("file %1 (%2, %3): %4 instead of %5").arg(file).arg(x).arg(y).arg(found).arg(expected);
        }
    }
    return QString();
}

// An emoji drawn alone on a transparent picture, its corner at (offset, offset).
QImage drawnAlone(const EmojiInstance &instance, int index, int offset)
{
    const EmojiEntry entry(QString(), nullptr, index, false, false);
    QImage image(instance.size() + 2 * offset, instance.size() + 2 * offset, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    instance.draw(&painter, &entry, offset, offset);
    painter.end();
    return image;
}

// Draws one emoji of every page, as a run that shows them all would: each page is then made
// (or read) once.
void drawEveryPage(const EmojiInstance &instance)
{
    for (int file = 0; file < kFileCount; ++file)
        drawnAlone(instance, file * 512, 0);
}

// A first start that showed every page, leaving the cache files a later start reads.
void writeEveryPage(int size, const QString &sheetPrefix)
{
    const EmojiInstance first(size, kEmojiCount, sheetPrefix);
    drawEveryPage(first);
}

// True when the square of side size at (left, top) spells index and the rest is transparent.
bool onlySquare(const QImage &image, int left, int top, int size, int index)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = x >= left && x < left + size && y >= top && y < top + size;
            if (indexOf(image.pixel(x, y)) != (inside ? index : -1))
                return false;
        }
    }
    return true;
}

} // namespace

class tst_EmojiSprites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void firstStartWritesEveryPage_data();
    void firstStartWritesEveryPage();
    void laterStartDecodesNoSheet();
    void pagesAreReadWhenFirstDrawn();
    void damagedFileIsMadeAgainAlone_data();
    void damagedFileIsMadeAgainAlone();
    void badSheetGivesBlankEmojiAndNoCache_data();
    void badSheetGivesBlankEmojiAndNoCache();
    void unwritableCacheKeepsPagesForTheRun();

    void spritePlace_data();
    void spritePlace();
    void builtInSheetsHoldEveryEmoji();

    void drawFitsTheLine_data();
    void drawFitsTheLine();
    void drawKeepsEachPixmap();
    void paintOnlyAtTheTwoSizes_data();
    void paintOnlyAtTheTwoSizes();

private:
    QString sheetPrefix() const { return m_sheets.path() + QStringLiteral("/emoji_"); }
    QString sheetPath(int file) const { return sheetPrefix() + QString::number(file + 1) + QStringLiteral(".webp"); }

    QTemporaryDir m_sheets;
    QByteArray m_goodSheets[kFileCount];
};

void tst_EmojiSprites::initTestCase()
{
    QVERIFY(m_sheets.isValid());
    for (int file = 0; file < kFileCount; ++file) {
        QVERIFY(syntheticSheet(file).save(sheetPath(file), "WEBP", 100));
        m_goodSheets[file] = TestSupport::readFile(sheetPath(file));
    }
    EmojiManager *manager = EmojiManager::instance();
    manager->initTable();
    QCOMPARE(manager->count(), kEmojiCount);
    manager->initSprites(kSmallSize, kLargeSize, sheetPrefix());
}

void tst_EmojiSprites::init()
{
    // A file may stand where the folder belongs (see unwritableCacheKeepsPagesForTheRun).
    QFile::remove(UniversalImages::cacheFolder());
    QDir(UniversalImages::cacheFolder()).removeRecursively();
    for (int file = 0; file < kFileCount; ++file)
        QVERIFY(TestSupport::writeFile(sheetPath(file), m_goodSheets[file]));
}

void tst_EmojiSprites::firstStartWritesEveryPage_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("small pages") << kSize;
    QTest::newRow("size 25") << 25;
}

// A start without cache files makes nothing until an emoji is drawn (decoding the sheets at
// once made a first start's memory peak); each page drawn is written to its file, named by
// size and file, with its header (1, size, width, height), every sprite in its slot and the
// digest trailer over the rest: what the next start trusts without decoding a sheet.
void tst_EmojiSprites::firstStartWritesEveryPage()
{
    QFETCH(int, size);
    EmojiInstance instance(size, kEmojiCount, sheetPrefix());
    QVERIFY(QDir(UniversalImages::cacheFolder()).entryList(QDir::Files).isEmpty());
    QCOMPARE(instance.pagesInMemory(), 0);
    drawEveryPage(instance);
    const QStringList files = QDir(UniversalImages::cacheFolder()).entryList(QDir::Files, QDir::Name);
    QStringList expected;
    for (int file = 0; file < kFileCount; ++file)
        expected << QStringLiteral("cache_%1_%2").arg(size).arg(file);
    QCOMPARE(files, expected);
    for (int file = 0; file < kFileCount; ++file) {
        const QByteArray bytes = TestSupport::readFile(cacheFile(size, file));
        QCOMPARE(bytes.size(), (file < 4 ? 2048 : 1920) * size * size + 48);
        const QImage page = pageOfFile(bytes, size, file);
        QVERIFY2(!page.isNull(), qPrintable(QStringLiteral("file %1 fails its header or digest").arg(file)));
        QCOMPARE(placementFault(page, size, file), QString());
    }
    if (size == 25)
        QCOMPARE(TestSupport::readFile(cacheFile(size, 0)).left(16).toHex(), QByteArray("00000001000000190000032000000190"));
}

// A later start takes every page from the cache files: with the sheets gone it still draws
// every emoji, and it rewrites none of the files.
void tst_EmojiSprites::laterStartDecodesNoSheet()
{
    writeEveryPage(kSize, sheetPrefix());
    quint64 inodes[kFileCount];
    for (int file = 0; file < kFileCount; ++file)
        inodes[file] = inodeOf(cacheFile(kSize, file));
    for (int file = 0; file < kFileCount; ++file)
        QVERIFY(QFile::remove(sheetPath(file)));

    const EmojiInstance later(kSize, kEmojiCount, sheetPrefix());
    for (int index : {0, 700, 1500, 2100, 2503})
        QVERIFY2(onlySquare(drawnAlone(later, index, 2), 2, 2, kSize, index), qPrintable(QString::number(index)));
    for (int file = 0; file < kFileCount; ++file)
        QCOMPARE(inodeOf(cacheFile(kSize, file)), inodes[file]);
}

// A later start keeps no page in memory until one of its emoji is drawn, and then that page
// alone; a file that went bad after the start is made again from its sheet when drawn.
void tst_EmojiSprites::pagesAreReadWhenFirstDrawn()
{
    writeEveryPage(kSize, sheetPrefix());
    const EmojiInstance later(kSize, kEmojiCount, sheetPrefix());
    QCOMPARE(later.pagesInMemory(), 0);
    QVERIFY(onlySquare(drawnAlone(later, 700, 1), 1, 1, kSize, 700));
    QCOMPARE(later.pagesInMemory(), 1);
    QVERIFY(onlySquare(drawnAlone(later, 1000, 1), 1, 1, kSize, 1000));
    QCOMPARE(later.pagesInMemory(), 1);

    QByteArray bytes = TestSupport::readFile(cacheFile(kSize, 4));
    bytes[16 + 77] = char(bytes[16 + 77] ^ 0x10);
    QVERIFY(TestSupport::writeFile(cacheFile(kSize, 4), bytes));
    const LogCapture log(Logger::Warning);
    QVERIFY(onlySquare(drawnAlone(later, 2503, 1), 1, 1, kSize, 2503));
    QCOMPARE(later.pagesInMemory(), 2);
    QCOMPARE(log.linesWith(cacheFile(kSize, 4)).size(), 1);
    QVERIFY(!pageOfFile(TestSupport::readFile(cacheFile(kSize, 4)), kSize, 4).isNull());
}

void tst_EmojiSprites::damagedFileIsMadeAgainAlone_data()
{
    QTest::addColumn<int>("damaged");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("seenAtStart");
    QTest::newRow("a pixel byte of file 2 flipped") << 2 << "pixel" << false;
    QTest::newRow("a digest byte of file 0 flipped") << 0 << "digest" << false;
    QTest::newRow("the size in the header of file 3") << 3 << "header" << true;
    QTest::newRow("file 4 cut short by one byte") << 4 << "short" << true;
    QTest::newRow("file 1 one byte too long") << 1 << "long" << true;
    QTest::newRow("file 1 missing") << 1 << "missing" << true;
}

// A start checks each file's length and header; its digest when the page is first read. A
// file that fails either is made again from its own sheet when its page is first drawn and
// stored whole, and every other file is only read: the page draws as before.
void tst_EmojiSprites::damagedFileIsMadeAgainAlone()
{
    QFETCH(int, damaged);
    QFETCH(QString, damage);
    QFETCH(bool, seenAtStart);
    writeEveryPage(kSize, sheetPrefix());
    QByteArray original[kFileCount];
    quint64 inodes[kFileCount];
    for (int file = 0; file < kFileCount; ++file) {
        original[file] = TestSupport::readFile(cacheFile(kSize, file));
        inodes[file] = inodeOf(cacheFile(kSize, file));
    }
    QByteArray bytes = original[damaged];
    if (damage == QLatin1String("pixel"))
        bytes[16 + 1000] = char(bytes[16 + 1000] ^ 0x01);
    else if (damage == QLatin1String("digest"))
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x80);
    else if (damage == QLatin1String("header"))
        bytes[7] = char(kSize + 1);
    else if (damage == QLatin1String("short"))
        bytes.chop(1);
    else if (damage == QLatin1String("long"))
        bytes.append('\0');
    if (damage == QLatin1String("missing"))
        QVERIFY(QFile::remove(cacheFile(kSize, damaged)));
    else
        QVERIFY(TestSupport::writeFile(cacheFile(kSize, damaged), bytes));
    const quint64 damagedInode = inodeOf(cacheFile(kSize, damaged));
    for (int file = 0; file < kFileCount; ++file)
        QVERIFY(file == damaged && damage == QLatin1String("missing") ? true : pinInode(cacheFile(kSize, file)));

    const LogCapture log(Logger::Warning);
    const EmojiInstance later(kSize, kEmojiCount, sheetPrefix());
    const int warnings = damage == QLatin1String("missing") ? 0 : 1;
    QCOMPARE(log.linesWith(cacheFile(kSize, damaged)).size(), seenAtStart ? warnings : 0);
    drawEveryPage(later);
    QCOMPARE(log.linesWith(cacheFile(kSize, damaged)).size(), warnings);
    for (int file = 0; file < kFileCount; ++file) {
        const QString path = cacheFile(kSize, file);
        QCOMPARE(TestSupport::readFile(path), original[file]);
        if (file != damaged)
            QCOMPARE(inodeOf(path), inodes[file]);
        else
            QVERIFY2(inodeOf(path) != damagedInode, qPrintable(QStringLiteral("file %1 was not written again").arg(file)));
    }
    QVERIFY(onlySquare(drawnAlone(later, damaged * 512 + 33, 1), 1, 1, kSize, damaged * 512 + 33));
}

void tst_EmojiSprites::badSheetGivesBlankEmojiAndNoCache_data()
{
    QTest::addColumn<QByteArray>("sheet");
    // One for the sheet that cannot serve, one more when it does not even decode.
    QTest::addColumn<int>("warnings");
    const QImage sheet = syntheticSheet(2);
    const QByteArray narrow = webpOf(sheet.copy(0, 0, 32 * kSprite - 1, 16 * kSprite));
    const QByteArray shortSheet = webpOf(sheet.copy(0, 0, 32 * kSprite, 16 * kSprite - 1));
    QTest::newRow("one column short") << narrow << 1;
    QTest::newRow("one line short") << shortSheet << 1;
    QTest::newRow("not a picture") << QByteArray("RIFF\x10\0\0\0WEBPVP8L garbage", 24) << 2;
    QTest::newRow("empty file") << QByteArray() << 2;
}

// A sheet that does not decode to the sheets' width and rows is never read in place: its
// emoji are blank for this run, and its page stays out of the cache so that the next start
// tries the sheet again; the other sheets' emoji are drawn as usual.
void tst_EmojiSprites::badSheetGivesBlankEmojiAndNoCache()
{
    QFETCH(QByteArray, sheet);
    QFETCH(int, warnings);
    QVERIFY(TestSupport::writeFile(sheetPath(2), sheet));
    const LogCapture log(Logger::Warning);
    const EmojiInstance instance(kSize, kEmojiCount, sheetPrefix());
    QVERIFY(onlySquare(drawnAlone(instance, 2 * 512 + 40, 1), 0, 0, 0, -1));
    // Tried once for the run, not at every draw.
    QVERIFY(onlySquare(drawnAlone(instance, 2 * 512 + 41, 1), 0, 0, 0, -1));
    QCOMPARE(log.linesWith(QStringLiteral("emoji sheet")).size(), warnings);
    for (int index : {0, 600, 1600, 2503})
        QVERIFY2(onlySquare(drawnAlone(instance, index, 1), 1, 1, kSize, index), qPrintable(QString::number(index)));
    QVERIFY(QFile::exists(cacheFile(kSize, 1)));
    QVERIFY(!QFile::exists(cacheFile(kSize, 2)));
    QVERIFY(QFile::exists(cacheFile(kSize, 3)));
}

// Where no cache file can be written the pages still serve this run.
void tst_EmojiSprites::unwritableCacheKeepsPagesForTheRun()
{
    QDir().mkpath(QFileInfo(UniversalImages::cacheFolder()).path());
    QVERIFY(TestSupport::writeFile(UniversalImages::cacheFolder(), "a file where the folder belongs"));
    const EmojiInstance instance(kSize, kEmojiCount, sheetPrefix());
    for (int index : {0, 1100, 2503})
        QVERIFY(onlySquare(drawnAlone(instance, index, 1), 1, 1, kSize, index));
    QVERIFY(QFileInfo(UniversalImages::cacheFolder()).isFile());
}

void tst_EmojiSprites::spritePlace_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("first emoji") << 0 << 0 << 0 << 0;
    QTest::newRow("end of the first row") << 31 << 0 << 0 << 31;
    QTest::newRow("last of the first sheet") << 511 << 0 << 15 << 31;
    QTest::newRow("first row of the second sheet") << 543 << 1 << 0 << 31;
    QTest::newRow("middle") << 1337 << 2 << 9 << 25;
    QTest::newRow("last emoji") << 2503 << 4 << 14 << 7;
}

// The index alone places a sprite, and drawing cuts exactly that square from its page.
void tst_EmojiSprites::spritePlace()
{
    QFETCH(int, index);
    QFETCH(int, sheet);
    QFETCH(int, row);
    QFETCH(int, column);
    const EmojiEntry *entry = EmojiManager::instance()->byIndex(index);
    QCOMPARE(entry->sheet(), sheet);
    QCOMPARE(entry->row(), row);
    QCOMPARE(entry->column(), column);
    QImage image(kSmallSize + 6, kSmallSize + 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EmojiManager::instance()->paint(&painter, entry, kSmallSize, 3, 3);
    painter.end();
    QVERIFY(onlySquare(image, 3, 3, kSmallSize, index));
}

// The sheets the build draws hold a sprite for every emoji of the table and nothing past
// the last one, so no emoji of the program shows blank.
void tst_EmojiSprites::builtInSheetsHoldEveryEmoji()
{
    const EmojiInstance instance(kSize, kEmojiCount);
    for (int index = 0; index < 5 * 512; ++index) {
        const QImage image = drawnAlone(instance, index, 0);
        int inked = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x)
                inked += qAlpha(image.pixel(x, y)) > 0;
        }
        if (index < kEmojiCount)
            QVERIFY2(inked > 0, qPrintable(QStringLiteral("emoji %1 is blank").arg(index)));
        else
            QVERIFY2(inked == 0, qPrintable(QStringLiteral("slot %1 past the table is drawn").arg(index)));
    }
    QCOMPARE(QDir(UniversalImages::cacheFolder()).entryList(QDir::Files).size(), kFileCount);
}

void tst_EmojiSprites::drawFitsTheLine_data()
{
    QTest::addColumn<int>("lineHeight");
    QTest::addColumn<int>("emojiSize");
    QTest::addColumn<int>("top");
    QTest::newRow("line of the small size") << kSmallSize << kSmallSize << 0;
    QTest::newRow("taller line centres") << 24 << kSmallSize << 2;
    QTest::newRow("odd gap truncates") << 23 << kSmallSize << 1;
    QTest::newRow("lower line cuts both edges") << 18 << kSmallSize << -1;
    QTest::newRow("line of the large size") << kLargeSize << kLargeSize << 0;
    QTest::newRow("half pixel below the large size") << kLargeSize + 1 << kLargeSize << 0;
    QTest::newRow("far taller line") << 40 << kLargeSize << 6;
}

// A line below the large size gets the small emoji, others the large one; the pixmap is as
// wide as the emoji and as high as the line, the emoji centred with the half pixel dropped.
void tst_EmojiSprites::drawFitsTheLine()
{
    QFETCH(int, lineHeight);
    QFETCH(int, emojiSize);
    QFETCH(int, top);
    const int index = 1234;
    const QPixmap *pixmap = EmojiManager::instance()->draw(EmojiManager::instance()->byIndex(index), lineHeight);
    QVERIFY(pixmap);
    QCOMPARE(pixmap->size(), QSize(emojiSize, lineHeight));
    QVERIFY(onlySquare(pixmap->toImage(), 0, top, emojiSize, index));
}

// Rich text references one pixmap per line height and emoji many times, so a second request
// gives the very same pixmap, and another emoji or height a pixmap of its own.
void tst_EmojiSprites::drawKeepsEachPixmap()
{
    EmojiManager *manager = EmojiManager::instance();
    const EmojiEntry *first = manager->byIndex(10);
    const EmojiEntry *second = manager->byIndex(11);
    for (int lineHeight : {kSmallSize, 25}) {
        const QPixmap *pixmap = manager->draw(first, lineHeight);
        QCOMPARE(manager->draw(first, lineHeight), pixmap);
        QVERIFY(manager->draw(second, lineHeight) != pixmap);
    }
    QVERIFY(manager->draw(first, kSmallSize) != manager->draw(first, 25));
    QCOMPARE(manager->draw(nullptr, kSmallSize), nullptr);
}

void tst_EmojiSprites::paintOnlyAtTheTwoSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("painted");
    QTest::newRow("small size") << kSmallSize << true;
    QTest::newRow("large size") << kLargeSize << true;
    QTest::newRow("between") << 25 << false;
    QTest::newRow("zero") << 0 << false;
}

// Painting is a plain copy from a page of one of the two sizes; any other size paints nothing.
void tst_EmojiSprites::paintOnlyAtTheTwoSizes()
{
    QFETCH(int, size);
    QFETCH(bool, painted);
    const int index = 2222;
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    EmojiManager::instance()->paint(&painter, EmojiManager::instance()->byIndex(index), size, 4, 5);
    painter.end();
    QVERIFY(onlySquare(image, 4, 5, painted ? size : 0, index));
}

QTEST_MAIN(tst_EmojiSprites)
#include "tst_emojisprites.moc"
