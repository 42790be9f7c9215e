#include "appearance/ConnectionTypeWidget.h"
#include "composer/CustomTextEdit.h"
#include "kit/CustomLineEdit.h"
#include "kit/ElidedLabel.h"
#include "kit/FlatTextView.h"
#include "kit/Fonts.h"
#include "kit/LanguageManager.h"
#include "model/entity/ChannelLookup.h"
#include "model/entity/UserLookup.h"
#include "profiles/ChannelLookupViewer.h"
#include "profiles/CreateChannel.h"
#include "profiles/EditChannel.h"
#include "profiles/UserLookupViewer.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "text/DomainValidator.h"

#include <QApplication>
#include <QGlyphRun>
#include <QLabel>
#include <QNetworkProxy>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>

namespace {

// Links, hashtags and mentions, as a bubble finds them.
constexpr int kBubbleEntities = 0x19;
constexpr int kPixelSize = 24;
constexpr ushort kPersianZero = 0x06F0;

void startFonts(int family, const QString &language)
{
    Globals::mainSettingsInstance()->setFont(family);
    Globals::mainSettingsInstance()->setLanguage(language);
    LanguageManager::instance()->initLanguage();
    Fonts::deleteInstance();
}

// The glyphs a laid-out line draws for the characters from..from+length, left to right:
// each as the character of `candidates` its font draws it for; other glyphs are left out.
QString glyphsLeftToRight(const QTextLayout &layout, int from, int length, const QString &candidates)
{
    QVector<QPair<qreal, QChar>> found;
    for (const QGlyphRun &run : layout.glyphRuns(from, length)) {
        const QRawFont font = run.rawFont();
        const QVector<quint32> ids = font.glyphIndexesForString(candidates);
        const QVector<quint32> glyphs = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        for (int i = 0; i < glyphs.size(); ++i) {
            const int at = ids.indexOf(glyphs.at(i));
            if (at >= 0 && glyphs.at(i) != 0)
                found.append({positions.at(i).x(), candidates.at(at)});
        }
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QString out;
    for (const auto &glyph : found)
        out.append(glyph.second);
    return out;
}

// A line of text laid out right to left as the kit's labels and fields lay it out.
QChar persianDigitOf(QChar digit)
{
    return QChar(ushort(kPersianZero + (digit.unicode() - '0')));
}

// The Latin digit at `at` as the layout draws it: itself, or its Persian form. A Persian-digit
// cut draws both with one glyph: it then reads as the Persian one.
QString digitAsDrawn(const QTextLayout &layout, int at, QChar digit)
{
    return glyphsLeftToRight(layout, at, 1, QString(persianDigitOf(digit)) + digit);
}

QString expectedDigit(QChar digit, bool latin)
{
    return QString(latin ? digit : persianDigitOf(digit));
}

void layOutRightToLeft(QTextLayout &layout, const QString &text, const QFont &font)
{
    layout.setText(text);
    layout.setFont(font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine().setLineWidth(10000);
    layout.endLayout();
}

// The places outside a message's text that show an id: a card opened from a mention, whose
// handle line is the channel's web address or the person's "@" id, and the id fields of
// the channel forms; the card's title, a name, is ordinary text.
enum class IdPlace { ChannelCardAddress, PersonCardHandle, ChannelCardTitle, NewChannelIdField, ChannelEditorIdField };

// The label of `card` that shows `text`, drawn.
QImage labelShowing(QWidget &card, const QString &text)
{
    card.adjustSize();
    for (QLabel *label : card.findChildren<QLabel *>()) {
        if (label->text() == text && !label->isHidden())
            return label->grab().toImage();
    }
    return QImage();
}

// The field with `typed` typed into it key by key (a Persian digit as a Persian layout's
// key sends it), drawn; null when the field holds something else.
QImage fieldWith(CustomLineEdit *field, const QString &typed)
{
    field->resize(400, field->sizeHint().height());
    for (const QChar key : typed)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(key), Qt::NoModifier);
    return field->text() == typed ? field->grab().toImage() : QImage();
}

// `text` shown in `place`, as drawn.
QImage shownIn(IdPlace place, const QString &text)
{
    switch (place) {
    case IdPlace::ChannelCardAddress:
    case IdPlace::ChannelCardTitle: {
        ChannelLookupViewer card;
        ChannelLookup lookup;
        lookup.setId(QStringLiteral("sara_chan"));
        const bool address = place == IdPlace::ChannelCardAddress;
        lookup.setName(address ? QString::fromUtf8("کانال سارا") : text);
        lookup.setLink(address ? text : QStringLiteral("sara_chan"));
        card.setChannelLookup(lookup);
        return labelShowing(card, address ? ChannelLookupViewer::webAddress(text) : text);
    }
    case IdPlace::PersonCardHandle: {
        UserLookupViewer card;
        UserLookup lookup;
        lookup.setUserID(QStringLiteral("u_sara"));
        lookup.setNickname(QString::fromUtf8("سارا"));
        lookup.setUsername(text);
        card.setUserLookup(lookup);
        return labelShowing(card, card.handle());
    }
    case IdPlace::NewChannelIdField: {
        CreateChannel form;
        return fieldWith(form.idField(), text);
    }
    case IdPlace::ChannelEditorIdField: {
        EditChannel form;
        return fieldWith(form.linkField(), text);
    }
    }
    return QImage();
}

} // namespace

Q_DECLARE_METATYPE(IdPlace)

class tst_BidiLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void bracketsMirrorInRightToLeftRuns_data();
    void bracketsMirrorInRightToLeftRuns();
    void viewDrawsBracketsMirrored();
    void idsAndAddressesKeepTheirDigits_data();
    void idsAndAddressesKeepTheirDigits();
    void rowsKeepTheDigitsOfIds_data();
    void rowsKeepTheDigitsOfIds();
    void composerKeepsTheDigitsOfIdsWhileTyping_data();
    void composerKeepsTheDigitsOfIdsWhileTyping();
    void cardsAndIdFieldsKeepTheDigitsOfIds_data();
    void cardsAndIdFieldsKeepTheDigitsOfIds();
    void proxyFieldsKeepTheDigitsOfAnAddress_data();
    void proxyFieldsKeepTheDigitsOfAnAddress();
};

void tst_BidiLayout::initTestCase()
{
    DomainValidator::instance()->init();
}

void tst_BidiLayout::cleanup()
{
    startFonts(0, QStringLiteral("default"));
}

void tst_BidiLayout::bracketsMirrorInRightToLeftRuns_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("pair");
    const struct {
        int family;
        const char *name;
    } families[] = {{0, "sans"}, {1, "naskh"}, {2, "open sans"}};
    for (const auto &family : families) {
        for (const char *language : {"default", "english"}) {
            for (const char *pair : {"()", "[]", "{}", "<>"}) {
                QTest::addRow("%s %s %s", family.name, language, pair)
                        << family.family << QString::fromLatin1(language) << false << QString::fromLatin1(pair);
            }
        }
        QTest::addRow("%s bold ()", family.name) << family.family << QStringLiteral("default") << true << "()";
    }
}

// Inside Persian text a pair of brackets is drawn mirrored, so that it opens on the right
// and closes on the left: "(مهم)" never reads ")مهم(". The shaper the program runs with
// (QT_HARFBUZZ=old, set before the application starts, as here) mirrored the brackets the
// bundled families draw from their Latin fallback twice.
void tst_BidiLayout::bracketsMirrorInRightToLeftRuns()
{
    QFETCH(int, family);
    QFETCH(QString, language);
    QFETCH(bool, bold);
    QFETCH(QString, pair);
    startFonts(family, language);
    const QString text = QString::fromUtf8("جلسه %1مهم%2 ساعت").arg(pair.at(0)).arg(pair.at(1));
    QTextLayout layout;
    layOutRightToLeft(layout, text, Fonts::getFont(kPixelSize, bold));
    // Right to left, the opening bracket (read first) stands on the right, drawn as the
    // closing one: from the left the line shows the pair as a left-to-right reader writes it.
    QCOMPARE(glyphsLeftToRight(layout, text.indexOf(pair.at(0)), 1, pair)
                     + glyphsLeftToRight(layout, text.indexOf(pair.at(1)), 1, pair),
             QString(pair.at(1)) + pair.at(0));
    QCOMPARE(glyphsLeftToRight(layout, 0, text.size(), pair), pair);
}

// The flat text view of a message draws the same: a Persian text's brackets are mirrored.
void tst_BidiLayout::viewDrawsBracketsMirrored()
{
    startFonts(0, QStringLiteral("default"));
    const QString text = QString::fromUtf8("جلسه (مهم) ساعت [یک]");
    FlatTextView view(nullptr);
    view.setFont(Fonts::getFont(kPixelSize, false));
    view.setText(text);
    view.setLineWrapColumnOrWidth(600);
    const QTextLayout *layout = view.document()->begin().layout();
    QCOMPARE(glyphsLeftToRight(*layout, 0, text.size(), QStringLiteral("()[]")), QStringLiteral("[]()"));
}

void tst_BidiLayout::idsAndAddressesKeepTheirDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<bool>("latin");
    const QString persian = QString::fromUtf8("کانال ");
    QTest::newRow("mention") << persian + QStringLiteral("@sara_chan5") << "5" << true;
    QTest::newRow("link") << persian + QStringLiteral("https://localhost:34945/channel/sara_chan5") << "34945" << true;
    QTest::newRow("e-mail address") << persian + QStringLiteral("sara5@example.com") << "5" << true;
    QTest::newRow("a number in the text itself reads Persian") << persian + QStringLiteral("5 عضو") << "5" << false;
}

// In the Persian interface the text's own numbers are drawn with Persian digits, but the
// digits of an id, a link or an address stay as written: one copied by eye and typed back
// with Persian digits names nothing.
void tst_BidiLayout::idsAndAddressesKeepTheirDigits()
{
    QFETCH(QString, text);
    QFETCH(QString, piece);
    QFETCH(bool, latin);
    startFonts(0, QStringLiteral("default"));
    FlatTextView view(nullptr);
    view.setFont(Fonts::getFont(kPixelSize, false));
    view.setParseFlags(kBubbleEntities);
    view.setText(text);
    view.setLineWrapColumnOrWidth(2000);
    const QTextLayout *layout = view.document()->begin().layout();
    QCOMPARE(digitAsDrawn(*layout, text.lastIndexOf(piece), piece.at(0)), expectedDigit(piece.at(0), latin));
}

void tst_BidiLayout::rowsKeepTheDigitsOfIds_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("withPersianDigit");
    QTest::addColumn<bool>("latin");
    QTest::newRow("a mention in a list row's last line")
            << QString::fromUtf8("جلسه @sara_chan5") << QString::fromUtf8("جلسه @sara_chan۵") << true;
    QTest::newRow("a link") << QString::fromUtf8("ببین https://localhost:3/x")
                            << QString::fromUtf8("ببین https://localhost:۳/x") << true;
    QTest::newRow("a number of the text itself reads Persian")
            << QString::fromUtf8("جلسه 5 نفر") << QString::fromUtf8("جلسه ۵ نفر") << false;
}

// A list row's last line (an elided label, which shows a text without its links) draws an
// id's digits as written too, and the text's own numbers with Persian digits.
void tst_BidiLayout::rowsKeepTheDigitsOfIds()
{
    QFETCH(QString, written);
    QFETCH(QString, withPersianDigit);
    QFETCH(bool, latin);
    startFonts(0, QStringLiteral("default"));
    const auto drawn = [](const QString &text) {
        ElidedLabel label(nullptr);
        label.setFont(Fonts::getFont(kPixelSize, false));
        label.resize(400, 40);
        label.setText(text);
        return label.grab().toImage();
    };
    QCOMPARE(drawn(written) != drawn(withPersianDigit), latin);
}

void tst_BidiLayout::composerKeepsTheDigitsOfIdsWhileTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<bool>("latin");
    QTest::newRow("a mention") << QStringLiteral("@sara_chan5") << "5" << true;
    QTest::newRow("a link") << QStringLiteral("https://localhost:34945/x") << "34945" << true;
    QTest::newRow("an e-mail address") << QStringLiteral("sara5@example.com") << "5" << true;
    QTest::newRow("a number of the text itself reads Persian") << QStringLiteral("5 ") << "5" << false;
    QTest::newRow("a hashtag reads as the text") << QStringLiteral("#day5 ") << "5" << false;
}

// The composer draws an id's digits as written while it is typed into a Persian text, as the
// bubble shows it once sent: "@sara_chan5" does not read "@sara_chan۵" while being written.
// The text itself is what was typed, the number of the text keeps its Persian digits.
void tst_BidiLayout::composerKeepsTheDigitsOfIdsWhileTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, piece);
    QFETCH(bool, latin);
    startFonts(0, QStringLiteral("default"));
    CustomTextEdit composer(nullptr);
    composer.setFont(Fonts::getFont(kPixelSize, false));
    composer.document()->setDefaultFont(Fonts::getFont(kPixelSize, false));
    composer.resize(2000, 200);
    composer.insertPlainText(QString::fromUtf8("کانال "));
    QTest::keyClicks(&composer, typed);
    const QString written = QString::fromUtf8("کانال ") + typed;
    QCOMPARE(composer.getMessage(), written);
    // Laid out as it is drawn.
    composer.grab();
    const QTextLayout *layout = composer.document()->begin().layout();
    QCOMPARE(digitAsDrawn(*layout, written.lastIndexOf(piece), piece.at(0)), expectedDigit(piece.at(0), latin));
}

void tst_BidiLayout::cardsAndIdFieldsKeepTheDigitsOfIds_data()
{
    QTest::addColumn<IdPlace>("place");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("withPersianDigit");
    QTest::addColumn<bool>("latin");
    QTest::newRow("a channel's card: its web address")
            << IdPlace::ChannelCardAddress << QStringLiteral("sara_chan5") << QString::fromUtf8("sara_chan۵") << true;
    QTest::newRow("a person's card: the @ id")
            << IdPlace::PersonCardHandle << QStringLiteral("sara5") << QString::fromUtf8("sara۵") << true;
    QTest::newRow("the new channel form's id as typed")
            << IdPlace::NewChannelIdField << QStringLiteral("sara_chan5") << QString::fromUtf8("sara_chan۵") << true;
    QTest::newRow("the channel editor's id as typed")
            << IdPlace::ChannelEditorIdField << QStringLiteral("sara_chan5") << QString::fromUtf8("sara_chan۵") << true;
    QTest::newRow("a card's title, a name, reads the text's own digits Persian")
            << IdPlace::ChannelCardTitle << QString::fromUtf8("کانال 5") << QString::fromUtf8("کانال ۵") << false;
}

// In the Persian interface a card opened from a mention and the id fields of the channel
// forms draw an id's digits as written, as the message that named it does: "sara_chan5"
// read or typed as "sara_chan۵" names nothing. A name on the card keeps Persian digits.
void tst_BidiLayout::cardsAndIdFieldsKeepTheDigitsOfIds()
{
    QFETCH(IdPlace, place);
    QFETCH(QString, written);
    QFETCH(QString, withPersianDigit);
    QFETCH(bool, latin);
    startFonts(0, QStringLiteral("default"));
    const QImage drawn = shownIn(place, written);
    const QImage persian = shownIn(place, withPersianDigit);
    QVERIFY(!drawn.isNull() && !persian.isNull());
    QCOMPARE(drawn != persian, latin);
}

void tst_BidiLayout::proxyFieldsKeepTheDigitsOfAnAddress_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("withPersianDigit");
    QTest::newRow("the proxy's address") << 0 << QStringLiteral("10.1.2.3") << QString::fromUtf8("10.1.2.۳");
    QTest::newRow("its port") << 1 << QStringLiteral("8080") << QString::fromUtf8("808۰");
    QTest::newRow("the user name") << 2 << QStringLiteral("user5") << QString::fromUtf8("user۵");
}

// In the Persian interface the connection popup's proxy fields draw their digits as typed:
// an address read as "۱۰.۱.۲.۳" or a port as "۸۰۸۰" cannot be typed back. (The port's own
// filter, which takes ASCII digits only, is let go here: the drawing is what is compared.)
void tst_BidiLayout::proxyFieldsKeepTheDigitsOfAnAddress()
{
    QFETCH(int, field);
    QFETCH(QString, written);
    QFETCH(QString, withPersianDigit);
    startFonts(0, QStringLiteral("default"));
    const auto drawn = [field](const QString &typed) {
        ConnectionTypeWidget popup(nullptr);
        popup.setProxySettings(QNetworkProxy::HttpProxy, QString(), -1, QString(), QString());
        const QList<CustomLineEdit *> fields = popup.fieldsPanel()->findChildren<CustomLineEdit *>();
        if (fields.size() <= field)
            return QImage();
        QObject::disconnect(fields.at(field), nullptr, &popup, nullptr);
        return fieldWith(fields.at(field), typed);
    };
    const QImage latin = drawn(written);
    const QImage persian = drawn(withPersianDigit);
    QVERIFY(!latin.isNull() && !persian.isNull());
    QVERIFY(latin != persian);
}

int main(int argc, char **argv)
{
    // As the program starts: the shaper is chosen before the first text is laid out.
    qputenv("QT_HARFBUZZ", "old");
    QApplication application(argc, argv);
    tst_BidiLayout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_bidilayout.moc"
