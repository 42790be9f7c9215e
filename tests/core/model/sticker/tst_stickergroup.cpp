#include "model/sticker/StickerGroup.h"
#include "model/sticker/StickerPaths.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSample = QStringLiteral("/sample-package.xml");

QByteArray description(const QByteArray &items, const QByteArray &rootAttributes = "package_number=\"p1\" version=\"1\"")
{
    return "<?xml version=\"1.0\"?>\n<StickerGroup " + rootAttributes + ">" + items + "</StickerGroup>\n";
}

QByteArray item(const QByteArray &number, const QByteArray &original = "o.png",
                const QByteArray &thumbnail = "t.png", const QByteArray &spans = "hor-span=\"1\" ver-span=\"1\"")
{
    QByteArray text = "<StickerItem sticker_number=\"" + number + "\" " + spans + ">";
    if (!original.isNull())
        text += "<original-image-name>" + original + "</original-image-name>";
    if (!thumbnail.isNull())
        text += "<thumbnail-image-name>" + thumbnail + "</thumbnail-image-name>";
    return text + "</StickerItem>";
}

QByteArray entityBomb()
{
    QByteArray dtd = "<!DOCTYPE StickerGroup [<!ENTITY l0 \"lol\">";
    for (int level = 1; level < 10; ++level) {
        dtd += "<!ENTITY l" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            dtd += "&l" + QByteArray::number(level - 1) + ";";
        dtd += "\">";
    }
    dtd += "]>";
    return "<?xml version=\"1.0\"?>" + dtd + "<StickerGroup package_number=\"p1\" version=\"&l9;\">"
            + item("1") + "</StickerGroup>";
}

QByteArray stickerNumbers(const StickerGroup &group)
{
    QByteArray numbers;
    const QJsonArray items = group.toJson().value("_stickerItems").toArray();
    for (const QJsonValue &entry : items)
        numbers += entry.toObject().value("sticker_number").toString().toUtf8() + ' ';
    return numbers.trimmed();
}

} // namespace

class tst_StickerGroup : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void sampleDescriptionBecomesStoredForm();
    void refusedDescriptions_data();
    void refusedDescriptions();
    void unreadableStickersAreSkipped_data();
    void unreadableStickersAreSkipped();
    void unsafeImageNamesRefuseThePackage_data();
    void unsafeImageNamesRefuseThePackage();
    void packageWithoutStickersKeepsItsTexts();
    void oversizedOrMissingFiles_data();
    void oversizedOrMissingFiles();
    void storedForm_data();
    void storedForm();
    void imagePaths_data();
    void imagePaths();
    void noPathsWithoutStickerFolder();
};

void tst_StickerGroup::init()
{
    StickerPaths::setStickerFolder(QStringLiteral("/data/Downloads/Stickers/"));
}

// The description in the archive becomes the stored JSON: the root's texts, the stickers
// in text order of their numbers (1, 10, 2) with the last of a repeated number kept, and
// what is stored reads back to the same record.
void tst_StickerGroup::sampleDescriptionBecomesStoredForm()
{
    StickerGroup group;
    QVERIFY(group.loadXmlFile(TestSupport::dataDir() + kSample));
    QCOMPARE(group.packageNumber(), QStringLiteral("p12"));
    QCOMPARE(group.version(), QStringLiteral("3"));
    QCOMPARE(group.stickerCount(), 4);
    QCOMPARE(group.name(), QStringLiteral("گربه‌ها"));
    QCOMPARE(group.descriptionEn(), QStringLiteral("Cats & kittens"));
    QCOMPARE(stickerNumbers(group), QByteArray("1 10 2"));

    const QJsonObject stored = group.toJson();
    const QJsonArray items = stored.value("_stickerItems").toArray();
    QCOMPARE(items.at(1).toObject(),
             QJsonDocument::fromJson(R"({"sticker_number":"10","x-axis":0,"y-axis":1,"hor-span":2,
                 "ver-span":1,"thumbnail-image-name":"10_t.png","original-image-name":"10.png"})").object());
    QCOMPARE(items.at(2).toObject().value("original-image-name").toString(), QStringLiteral("2b.png"));
    QCOMPARE(stored.value("thumbnail").toString(), QStringLiteral("p12_thumb.png"));
    QCOMPARE(stored.value("sticker_count").toInt(), 4);

    StickerGroup again;
    QVERIFY(again.fromJson(stored));
    QCOMPARE(again.toJson(), stored);
}

// Text that is not a package description is refused whole and leaves the record as it
// was: not well-formed, another root, a document type (whose entities could expand without
// bound), an undeclared entity, more than 1 MB, or a package number that cannot name a
// folder. The bomb and the oversized text are refused before anything is expanded or parsed.
void tst_StickerGroup::refusedDescriptions_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("logged");

    QTest::newRow("not well-formed") << description(item("1")).replace("</StickerGroup>", "") << "not well-formed";
    QTest::newRow("junk after the root") << description(item("1")) + "<x/>" << "not well-formed";
    QTest::newRow("another root") << QByteArray("<Stickers package_number=\"p1\" version=\"1\">" + item("1") + "</Stickers>")
                                  << "root";
    QTest::newRow("entity expansion bomb") << entityBomb() << "document type";
    QTest::newRow("harmless document type")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE StickerGroup><StickerGroup package_number=\"p1\" version=\"1\">"
                      + item("1") + "</StickerGroup>")
        << "document type";
    QTest::newRow("undeclared entity") << description(item("&ext;")) << "not well-formed";
    QByteArray padded = description(item("1"));
    padded.append(QByteArray(2 * 1024 * 1024, ' '));
    QTest::newRow("2 MB description") << padded << "larger than";
    QTest::newRow("package number climbs out of its folder")
        << description(item("1"), "package_number=\"../p1\" version=\"1\"") << "cannot name a folder";
    QTest::newRow("empty text") << QByteArray() << "not well-formed";
}

void tst_StickerGroup::refusedDescriptions()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, logged);
    StickerGroup group;
    QVERIFY(group.loadXmlFile(TestSupport::dataDir() + kSample));
    const QJsonObject before = group.toJson();
    LogCapture log(Logger::Warning);
    QVERIFY(!group.loadXmlText(text));
    QCOMPARE(group.toJson(), before);
    QVERIFY2(!log.linesWith(logged).isEmpty(), qPrintable(log.lines().join('\n')));
}

// A sticker is skipped, and the others still read, when it lacks its number, an image
// name or a span.
void tst_StickerGroup::unreadableStickersAreSkipped_data()
{
    QTest::addColumn<QByteArray>("sticker");
    QTest::newRow("no number") << item("");
    QTest::newRow("no original image") << item("5", QByteArray());
    QTest::newRow("no thumbnail") << item("5", "o.png", QByteArray());
    QTest::newRow("empty image name") << item("5", "");
    QTest::newRow("horizontal span 0") << item("5", "o.png", "t.png", "hor-span=\"0\" ver-span=\"1\"");
    QTest::newRow("vertical span missing") << item("5", "o.png", "t.png", "hor-span=\"1\"");
    QTest::newRow("span not a number") << item("5", "o.png", "t.png", "hor-span=\"one\" ver-span=\"1\"");
}

void tst_StickerGroup::unreadableStickersAreSkipped()
{
    QFETCH(QByteArray, sticker);
    StickerGroup group;
    QVERIFY(group.loadXmlText(description(item("1") + sticker + item("7"))));
    QCOMPARE(stickerNumbers(group), QByteArray("1 7"));
}

// A sticker naming an image outside its image folder makes the whole description refused,
// its other stickers with it, and the record stays as it was: such a package is hostile,
// not one sticker short.
void tst_StickerGroup::unsafeImageNamesRefuseThePackage_data()
{
    QTest::addColumn<QByteArray>("sticker");
    QTest::newRow("image in a parent folder") << item("5", "../../o.png");
    QTest::newRow("image path") << item("5", "o.png", "sub/t.png");
    QTest::newRow("dot-dot image") << item("5", "..");
    QTest::newRow("dot image") << item("5", "o.png", ".");
    QTest::newRow("backslash") << item("5", "..\\o.png");
    QTest::newRow("unsafe and incomplete") << item("5", "../o.png", "t.png", "hor-span=\"0\" ver-span=\"1\"");
}

void tst_StickerGroup::unsafeImageNamesRefuseThePackage()
{
    QFETCH(QByteArray, sticker);
    StickerGroup group;
    group.setDesigner("earlier");
    QVERIFY(!group.loadXmlText(description(item("1") + sticker + item("7"))));
    QCOMPARE(stickerNumbers(group), QByteArray());
    QCOMPARE(group.packageNumber(), QString());
    QCOMPARE(group.designer(), QStringLiteral("earlier"));
}

// A package that holds no readable sticker is refused, yet the texts read from its root
// stay on the record, as the installer reports them.
void tst_StickerGroup::packageWithoutStickersKeepsItsTexts()
{
    StickerGroup group;
    QVERIFY(!group.loadXmlText(description(item("1", QByteArray()), "package_number=\"p9\" version=\"4\" price=\"x\"")));
    QCOMPARE(group.packageNumber(), QStringLiteral("p9"));
    QCOMPARE(group.version(), QStringLiteral("4"));
    QCOMPARE(group.price(), 0);
    QVERIFY(group.isEmpty());
}

// The description file is not read when it cannot be opened or is larger than 1 MB.
void tst_StickerGroup::oversizedOrMissingFiles_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("missing") << qint64(-1);
    QTest::newRow("1 MB and a byte") << qint64(1024 * 1024 + 1);
}

void tst_StickerGroup::oversizedOrMissingFiles()
{
    QFETCH(qint64, size);
    QTemporaryDir dir;
    const QString path = dir.filePath("p1.xml");
    if (size >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QByteArray text = description(item("1"));
        text.append(QByteArray(size - text.size(), ' '));
        QCOMPARE(file.write(text), size);
    }
    StickerGroup group;
    QVERIFY(!group.loadXmlFile(path));
    QVERIFY(group.isEmpty());
    QCOMPARE(group.packageNumber(), QString());
}

// The stored form: keys present set their fields, absent ones reset them, values of the
// wrong type read as empty or 0; the stored stickers are checked like described ones.
void tst_StickerGroup::storedForm_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("numbers");
    QTest::addColumn<int>("price");

    const QByteArray sticker = R"({"sticker_number":"3","x-axis":0,"y-axis":0,"hor-span":1,"ver-span":1,
        "original-image-name":"o.png","thumbnail-image-name":"t.png"})";
    QTest::newRow("whole") << R"({"package_number":"p1","version":"1","price":5,"_stickerItems":[)" + sticker + "]}"
                           << true << QByteArray("3") << 5;
    QTest::newRow("no stickers key") << QByteArray(R"({"package_number":"p1","version":"1","price":5})")
                                     << false << QByteArray() << 5;
    QTest::newRow("stickers not an array") << QByteArray(R"({"package_number":"p1","version":"1","_stickerItems":{}})")
                                           << false << QByteArray() << 0;
    QTest::newRow("price as text reads 0")
        << R"({"package_number":"p1","version":"1","price":"5","_stickerItems":[)" + sticker + "]}"
        << true << QByteArray("3") << 0;
    QTest::newRow("non-object element skipped")
        << R"({"package_number":"p1","version":"1","_stickerItems":[7,)" + sticker + "]}"
        << true << QByteArray("3") << 0;
    QTest::newRow("stored image outside its folder")
        << R"({"package_number":"p1","version":"1","_stickerItems":[)" + QByteArray(sticker).replace("o.png", "../o.png") + "]}"
        << false << QByteArray() << 0;
    QTest::newRow("package number with a separator")
        << R"({"package_number":"a/b","version":"1","_stickerItems":[)" + sticker + "]}"
        << false << QByteArray("3") << 0;
}

void tst_StickerGroup::storedForm()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, read);
    StickerGroup group;
    group.setDesigner("earlier");
    QCOMPARE(group.fromJson(QJsonDocument::fromJson(json).object()), read);
    QTEST(stickerNumbers(group), "numbers");
    QTEST(group.price(), "price");
    QCOMPARE(group.designer(), QString());
}

// Image paths lie under the sticker folder in the package's folder and its "_xxhdpi"
// folder; an empty or unsafe package id or image name gives no path at all.
void tst_StickerGroup::imagePaths_data()
{
    QTest::addColumn<QString>("packageId");
    QTest::addColumn<QString>("imageName");
    QTest::addColumn<QString>("path");
    const QString folder = QStringLiteral("/data/Downloads/Stickers/");
    QTest::newRow("plain") << "p1" << "a.png" << folder + "p1/p1_xxhdpi/a.png";
    QTest::newRow("empty package id") << "" << "a.png" << "";
    QTest::newRow("empty image name") << "p1" << "" << "";
    QTest::newRow("package id climbs") << ".." << "a.png" << "";
    QTest::newRow("package id with a separator") << "p1/../../x" << "a.png" << "";
    QTest::newRow("image name climbs") << "p1" << "../../a.png" << "";
}

void tst_StickerGroup::imagePaths()
{
    QFETCH(QString, packageId);
    QFETCH(QString, imageName);
    QTEST(StickerGroup::stickerImagePath(packageId, imageName), "path");

    StickerGroup group;
    QVERIFY(group.loadXmlFile(TestSupport::dataDir() + kSample));
    QCOMPARE(group.packageDirectory(), QStringLiteral("/data/Downloads/Stickers/p12/"));
    QCOMPARE(group.imageDirectory(), QStringLiteral("/data/Downloads/Stickers/p12/p12_xxhdpi/"));
    QCOMPARE(group.thumbnailPath(), group.imageDirectory() + "p12_thumb.png");
    QCOMPARE(group.stickerThumbnailPath("10"), group.imageDirectory() + "10_t.png");
    QCOMPARE(group.stickerOriginalImagePath("2"), group.imageDirectory() + "2b.png");
    QCOMPARE(group.stickerThumbnailPath("3"), QString());
    QVERIFY(group.containsSticker("1"));
    QVERIFY(!group.containsSticker("3"));
}

// Until the sticker folder is known, no path is given out (never one from the file
// system's root).
void tst_StickerGroup::noPathsWithoutStickerFolder()
{
    StickerPaths::setStickerFolder(QString());
    QCOMPARE(StickerGroup::packageDirectoryOf("p1"), QString());
    QCOMPARE(StickerGroup::stickerImagePath("p1", "a.png"), QString());
}

QTEST_GUILESS_MAIN(tst_StickerGroup)
#include "tst_stickergroup.moc"
