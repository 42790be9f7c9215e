/*
 * Turns theme files of name=value lines into the style sheet, the colours, the chat background and
 * the material theme. Every load goes through loadTheme: default values first, the chosen file's
 * values over them, then a fresh template whose placeholders and sizes are filled in before
 * cssUpdated is emitted. m_variables and m_css hold the result between loads. A user's file is
 * validated, loaded after a short delay and kept as an encrypted copy for later starts. Night mode
 * records whether a user theme was in force, so leaving it can bring that theme back.
 */
#include "kit/ThemeHandler.h"

#include "files/FileNamingPattern.h"
#include "kit/InterfaceResources.h"
#include "kit/ThemeBackground.h"
#include "kit/ThemeKeys.h"
#include "kit/ToastMessage.h"
#include "kit/UiScale.h"
#include "kit/material/QtMaterialStyle.h"
#include "kit/material/QtMaterialTheme.h"
#include "platform/Logger.h"
#include "platform/PrivatePaths.h"
#include "runtime/CryptoHelper.h"
#include "runtime/Globals.h"
#include "runtime/MainSettings.h"
#include "runtime/SettingsStore.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTimer>

namespace {

const QString kDefaultThemeFile = QStringLiteral(":/Style/default.KDTheme");
const QString kNightThemeFile = QStringLiteral(":/Style/NightMode.KDTheme");
const QString kStyleTemplate = QStringLiteral(":/Style/KelvaniDefaultStyle.css");
using ThemeKeys::kDefaultState;
using ThemeKeys::kNightState;
using ThemeKeys::kUserState;
using ThemeKeys::kUserThemeWasLoaded;
using ThemeKeys::kNoUserThemeLoaded;
using ThemeKeys::kThemeExtension;
const QString kImageVariable = QStringLiteral("Image");
const QString kVersionWord = QStringLiteral("version");
const QString kCheckSumWord = QStringLiteral("checkSum");
const QString kLowestVersion = QStringLiteral("0.16.0");
const QString kWhite = QStringLiteral("white");
const QString kUserThemeCopyName = QStringLiteral("/userTheme");
const QChar kAssignment = QLatin1Char('=');
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
constexpr int kUserThemeDelayMs = 300;
constexpr int kVersionParts = 3;

// The private copy's cipher: settings of the build, with these values unless the settings
// store holds others (32 hexadecimal digits each).
const char kDefaultCopyKey[] = "7E41A09C3B58D2F6E10B94C7A35D8F2E";
const char kDefaultCopyIv[] = "C0D3A7F19E42B6580D1CE7A3F96B2084";
constexpr int kCopyKeyBytes = 16;

// A theme file may come from a chat: its values go into the style sheet as they stand, so a
// value that could end a rule, open or close a block, hide rules in a comment or fetch a
// picture is refused.
const char *const kStyleSyntax[] = {";", "{", "}", "url(", "/*", "*/"};
// A theme's picture is decoded only when its declared size is sane.
constexpr qint64 kMaxImagePixels = 50LL * 1000 * 1000;

// One channel of the style sheet's rgb() and rgba() forms, as Qt's style sheets read it:
// a percentage of 255, an alpha fraction up to 1, or a number from 0 to 255; -1 when it is
// none of these.
int colourChannel(QString text, bool alpha)
{
    text = text.trimmed();
    bool ok = false;
    double value = 0;
    if (text.endsWith(QLatin1Char('%'))) {
        text.chop(1);
        value = text.trimmed().toDouble(&ok) * 255 / 100;
    } else {
        value = text.toDouble(&ok);
        // Only an alpha written with a point is a fraction: "0.5" gives 127.5, rounded to 128, and
        // "1.0" gives 255, but a plain "1" stays 1 of 255.
        if (ok && alpha && text.contains(QLatin1Char('.')) && value <= 1)
            value *= 255;
    }
    if (!ok || value < 0 || value > 255.5)
        return -1;
    return qRound(value);
}

// The style sheet's "rgb(r, g, b)" and "rgba(r, g, b, a)" forms, which QColor's names do not
// include; invalid for any other text.
QColor functionalColour(const QString &value)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(rgba?)\\s*\\(([^)]*)\\)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(value);
    if (!match.hasMatch())
        return QColor();
    const QStringList parts = match.captured(2).split(QLatin1Char(','));
    const bool withAlpha = match.captured(1).size() == 4;
    if (parts.size() != (withAlpha ? 4 : 3))
        return QColor();
    int channels[4] = {0, 0, 0, 255};
    for (int i = 0; i < parts.size(); ++i) {
        channels[i] = colourChannel(parts.at(i), i == 3);
        if (channels[i] < 0)
            return QColor();
    }
    return QColor(channels[0], channels[1], channels[2], channels[3]);
}

// Reads a 16-byte key or vector written as 32 hexadecimal digits. An unset setting gives the
// fallback silently; one of another length is logged and gives the fallback too.
QByteArray copySetting(const QString &key, const char *fallback)
{
    QString text;
    SettingsStore::instance()->getSetting(key, text);
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    if (!text.isEmpty() && bytes.size() == kCopyKeyBytes && text.size() == 2 * kCopyKeyBytes)
        return bytes;
    if (!text.isEmpty())
        KLOG(Logger::Warning, QStringLiteral("setting %1 is not 32 hexadecimal digits").arg(key));
    return QByteArray::fromHex(fallback);
}

// Read at each use: writing and reading must agree, whatever changed the setting.
QByteArray copyKey()
{
    return copySetting(ThemeHandler::kCopyKeySetting, kDefaultCopyKey);
}

QByteArray copyIv()
{
    return copySetting(ThemeHandler::kCopyIvSetting, kDefaultCopyIv);
}

// Always pads, 1 to 16 bytes of value N, so the reader's unpadding never eats text that
// happens to end like padding; the shared cipher adds nothing to a whole number of blocks.
QByteArray paddedForCopy(const QByteArray &plain)
{
    // 20 bytes get 12 bytes of value 12; 32 bytes, already whole blocks, get 16 of value 16.
    const int count = CryptoHelper::kBlockSize - plain.size() % CryptoHelper::kBlockSize;
    return plain + QByteArray(count, char(count));
}

// Text up to its first NUL, as the theme files are read.
QString textUpToNul(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

// The loader, the validator and the checksum share this, so they agree on what a line is.
// "a\r\nb\n" gives "a" and "b": the final newline starts no line of its own, and empty text gives
// no lines.
QStringList splitLines(QString text)
{
    // Left in place, the mark would become part of the first line's name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

bool injectsStyleSyntax(const QString &value)
{
    for (const char *syntax : kStyleSyntax) {
        if (value.contains(QLatin1String(syntax)))
            return true;
    }
    return false;
}

// One line of a theme file as name and value. A line that is no single name=value pair
// (an "Image" line, where allowed, keeps the '=' of its Base64 value) is not well formed; a
// value that could break out of the style sheet injects.
struct ThemeLine {
    QString name;
    QString value;
    bool wellFormed = false;
    bool injects = false;
};

// Splits at every '=' and trims nothing, so "a = b" names a variable "a " with the value " b".
ThemeLine parseThemeLine(const QString &line, bool imageLines)
{
    ThemeLine parsed;
    const QStringList parts = line.split(kAssignment);
    const bool image = imageLines && parts.size() > 2 && parts.first() == kImageVariable;
    if (parts.size() != 2 && !image)
        return parsed;
    parsed.wellFormed = true;
    parsed.name = parts.at(0);
    // For an Image line ending in "==" this is the text before the padding, which fromBase64 can
    // decode without it.
    parsed.value = parts.at(1);
    parsed.injects = injectsStyleSyntax(parsed.value);
    return parsed;
}

MainSettings *settings()
{
    return Globals::mainSettingsInstance();
}

} // namespace

const QString ThemeHandler::kCopyKeySetting = QStringLiteral("UserThemeKey");
const QString ThemeHandler::kCopyIvSetting = QStringLiteral("UserThemeIv");

// Loads the theme named by the stored state, or the default for an unknown one. Nothing called
// from here may ask for instance(), whose static is still being made, and signals emitted during
// this load find no listeners yet.
ThemeHandler::ThemeHandler()
{
    InterfaceResources::ensureLoaded();
    const QString state = settings()->themeState();
    // activateNightMode would be wrong here: it would record the stored night state as the last
    // one and forget that a user theme came before it.
    if (state == kNightState)
        loadNightMode();
    else if (state == kUserState)
        loadUserTheme();
    else
        loadDefaultTheme();
}

ThemeHandler *ThemeHandler::instance()
{
    static ThemeHandler *handler = new ThemeHandler;
    return handler;
}

// An unknown or empty variable gives a transparent colour, which is valid; text that neither
// QColor nor functionalColour can read gives an invalid one.
QColor ThemeHandler::getColor(const QString &name) const
{
    const QString value = m_variables.value(name);
    if (value.isEmpty())
        return QColor(0, 0, 0, 0);
    const QColor named(value);
    return named.isValid() ? named : functionalColour(value);
}

QString ThemeHandler::getColorName(const QString &name) const
{
    const QString value = m_variables.value(name);
    return value.isEmpty() ? kWhite : value;
}

QString ThemeHandler::themeState() const
{
    return settings()->themeState();
}

bool ThemeHandler::isNightMode() const
{
    return themeState() == kNightState;
}

// The order matters. A missing file runs a whole default load inside loadThemeFile, which leaves
// m_css already filled in, so the template is read after it. The state is stored before applyTheme
// emits its signals, so a slot that asks isNightMode gets the new answer.
void ThemeHandler::loadTheme(const QString &path, bool encrypted, const QString &state)
{
    loadThemeFile(path, encrypted);
    readCssTemplate();
    applyVariables();
    settings()->setThemeState(state);
    applyTheme();
}

void ThemeHandler::loadDefaultTheme()
{
    loadTheme(kDefaultThemeFile, false, kDefaultState);
    ThemeBackground::current()->loadLastBackground();
}

void ThemeHandler::resetThemeToDefault()
{
    loadTheme(kDefaultThemeFile, false, kDefaultState);
    ThemeBackground::current()->restoreAfterThemeReset();
}

void ThemeHandler::loadNightMode()
{
    loadTheme(kNightThemeFile, false, kNightState);
}

// Saving comes first because loadTheme overwrites the stored state that saveLastThemeState reads.
void ThemeHandler::activateNightMode()
{
    saveStateBeforeNightMode();
    loadTheme(kNightThemeFile, false, kNightState);
    ThemeBackground::current()->activateThemeBackground();
}

void ThemeHandler::leaveNightMode()
{
    if (settings()->lastThemeState() != kNoUserThemeLoaded)
        loadUserTheme();
    else
        loadDefaultTheme();
    ThemeBackground::current()->loadLastBackground();
}

void ThemeHandler::loadUserTheme()
{
    loadUserThemeFile(userThemeCopyPath());
}

// Expects a file encrypted as storeUserThemeCopy writes it; a plain theme file goes through
// setUserThemeFile.
void ThemeHandler::loadUserThemeFile(const QString &path)
{
    loadTheme(path, true, kUserState);
}

// Runs from setUserThemeFile's timer. The background is remembered before the load, which may hand
// the keeper the theme's picture. The load reads the chosen plain file, so the theme still shows
// when the copy cannot be written.
void ThemeHandler::userThemeFirstLoadRoutine()
{
    saveCurrentBackground();
    storeUserThemeCopy(m_chosenThemeFile);
    loadTheme(m_chosenThemeFile, false, kUserState);
    ThemeBackground::current()->activateThemeBackground();
}

// True means that the file was accepted and its load scheduled, not that the theme is in force
// yet. A refused file leaves the chosen path, the stored copy and the current theme as they were.
bool ThemeHandler::setUserThemeFile(const QString &path, RefusalNotice notice)
{
    // Whoever offered the file (the settings page, a theme file in a chat), the user hears
    // of the outcome once: here, unless the caller says it itself.
    if (!validateThemeFile(path)) {
        if (notice == RefusalNotice::Toast)
            ToastMessage::instance()->showMessage(tr("_ThemeNotValid"));
        return false;
    }
    m_chosenThemeFile = path;
    ToastMessage::instance()->showMessage(tr("_ThemeLoadingPleaseWait"));
    // The load occupies this thread, so the delay gives the event loop time to show the toast
    // first.
    QTimer::singleShot(kUserThemeDelayMs, this, &ThemeHandler::userThemeFirstLoadRoutine);
    return true;
}

void ThemeHandler::saveCurrentBackground()
{
    ThemeBackground::current()->saveCurrentBackground();
}

void ThemeHandler::saveStateBeforeNightMode()
{
    saveCurrentBackground();
    saveLastThemeState();
}

void ThemeHandler::saveLastThemeState()
{
    settings()->setLastThemeState(settings()->themeState() == kUserState ? kUserThemeWasLoaded : kNoUserThemeLoaded);
    emit command(CMD_SaveSetting, QVariant());
}

// Lays the file's values over the default theme's, so a theme that sets only some variables still
// has the others.
void ThemeHandler::loadThemeFile(const QString &path, bool encrypted)
{
    m_variables.clear();
    readDefaultVariables();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        emit themefileNotFound();
        KLOG(Logger::Warning, QStringLiteral("cannot open %1").arg(path));
        // loadDefaultTheme comes back here through loadTheme; if the default file cannot be opened
        // either, the flag ends the recursion. The outer loadTheme then carries on with the
        // variables the inner load left.
        if (!m_fallingBack) {
            m_fallingBack = true;
            loadDefaultTheme();
            m_fallingBack = false;
        }
        return;
    }
    const QByteArray bytes = file.readAll();
    const QString text = encrypted
        ? QString::fromUtf8(CryptoHelper::decrypt(bytes, copyKey(), copyIv(), CryptoHelper::AES128CBC))
        : QString::fromUtf8(bytes);
    readVariables(text, true);
}

// Reads the base under every theme. With imageLines false, an Image line with '=' padding is
// reported and left out, so other themes do not inherit that picture.
void ThemeHandler::readDefaultVariables()
{
    QFile file(kDefaultThemeFile);
    if (!file.open(QIODevice::ReadOnly)) {
        emit themefileNotFound();
        KLOG(Logger::Warning, QStringLiteral("cannot open the default theme"));
        return;
    }
    readVariables(QString::fromUtf8(file.readAll()), false);
}

// Bad lines are reported by number, counted from 1, and skipped while the rest still applies.
// Blank lines and comments without '=' are reported in the same way.
void ThemeHandler::readVariables(const QString &text, bool imageLines)
{
    const QStringList lines = splitLines(text);
    for (int index = 0; index < lines.size(); ++index) {
        const int lineNumber = index + 1;
        const ThemeLine line = parseThemeLine(lines.at(index), imageLines);
        if (!line.wellFormed) {
            emit syntaxerror(lineNumber);
            continue;
        }
        const QString &name = line.name;
        const QString &value = line.value;
        if (line.injects) {
            KLOG(Logger::Warning,
                 QStringLiteral("refused the value of %1 on line %2").arg(name).arg(lineNumber));
            emit syntaxerror(lineNumber);
            continue;
        }
        // The default values are already in the map, so the signal also tells of a file overriding
        // a default, not just of a name given twice. The later value wins.
        if (m_variables.contains(name))
            emit repeatedvariable(name);
        m_variables.insert(name, value);
    }
}

// Checks a plain theme file before any of it is applied. The first line may state a version, the
// second must carry the checksum, and the sum is taken over what follows, up to the first NUL.
bool ThemeHandler::validateThemeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString firstLine = QString::fromUtf8(file.readLine());
    const QString secondLine = QString::fromUtf8(file.readLine());
    const QString rest = textUpToNul(file.readAll());

    if (firstLine.contains(kVersionWord)) {
        const QStringList parts = firstLine.split(kAssignment);
        if (parts.size() != 2 || !isVersionGreater(parts.at(1)))
            return false;
    }
    if (!secondLine.contains(kCheckSumWord))
        return false;
    const QStringList parts = secondLine.split(kAssignment);
    if (parts.size() != 2)
        return false;
    if (!computeCheckSum(parts.at(1).toUtf8(), rest))
        return false;
    // A file the loader would read only in part is refused whole: the user is told, and the
    // look in force stays, rather than a theme applied with lines silently dropped. Lines
    // without any '=' (comments, blank lines) count for nothing and stay allowed.
    for (const QString &text : splitLines(rest)) {
        if (!text.contains(kAssignment))
            continue;
        const ThemeLine line = parseThemeLine(text, true);
        if (!line.wellFormed || line.injects)
            return false;
    }
    return true;
}


// Despite the name, the lowest version itself passes. The first differing number from the left
// decides: 0.15.9 fails at 15, 0.16.0 is equal and passes, 1.0.0 passes at 1.
bool ThemeHandler::isVersionGreater(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    const QStringList lowest = kLowestVersion.split(QLatin1Char('.'));
    if (parts.size() != kVersionParts)
        return false;
    int numbers[kVersionParts];
    int lowestNumbers[kVersionParts];
    for (int index = 0; index < kVersionParts; ++index) {
        // A part that is no number counts as 0.
        numbers[index] = parts.at(index).trimmed().toInt();
        lowestNumbers[index] = lowest.at(index).toInt();
    }
    if (numbers[0] != lowestNumbers[0])
        return numbers[0] > lowestNumbers[0];
    if (numbers[1] != lowestNumbers[1])
        return numbers[1] > lowestNumbers[1];
    return numbers[2] >= lowestNumbers[2];
}

// Adds the SHA-1 digests of the values byte by byte, modulo 256; lines that do not split into
// exactly two parts add nothing. With two values whose digests begin 0x90 and 0x05, the first byte
// is 0x90 + 0x90 + 0x05 = 0x125, kept as 0x25.
bool ThemeHandler::computeCheckSum(const QByteArray &expected, const QString &text)
{
    QByteArray sum;
    bool first = true;
    for (const QString &line : splitLines(text)) {
        const QStringList parts = line.split(kAssignment);
        if (parts.size() != 2)
            continue;
        const QByteArray digest = CryptoHelper::hash(parts.at(1).toUtf8(), CryptoHelper::SHA1);
        if (first) {
            sum = digest;
            first = false;
        }
        // The first line's digest is thus counted twice, as stored checksums expect.
        for (int index = 0; index < digest.size(); ++index)
            sum[index] = char(quint8(sum.at(index)) + quint8(digest.at(index)));
    }
    // fromHex skips every character that is no hexadecimal digit.
    return QByteArray::fromHex(expected) == sum;
}

QString ThemeHandler::userThemeCopyPath()
{
    return FileNamingPattern::storageFolder(FileNamingPattern::Others).path() + kUserThemeCopyName + kThemeExtension;
}

// Keeps the file up to its first NUL, version and checksum lines included. The key and vector must
// be those loadThemeFile decrypts with, so both take them from copyKey and copyIv.
void ThemeHandler::storeUserThemeCopy(const QString &path)
{
    QByteArray plain;
    QFile source(path);
    if (source.open(QIODevice::ReadOnly))
        plain = textUpToNul(source.readAll()).toUtf8();
    const QString copyPath = userThemeCopyPath();
    PrivatePaths::makeFile(copyPath);
    QFile target(copyPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        KLOG(Logger::Warning, QStringLiteral("cannot write the copy"));
        return;
    }
    target.write(CryptoHelper::encrypt(paddedForCopy(plain), copyKey(), copyIv(), CryptoHelper::AES128CBC));
}

// Read anew for each load because applyVariables and applyScale rewrite m_css in place, and the
// placeholders they filled are gone. If the template cannot be opened, m_css keeps its former
// content.
void ThemeHandler::readCssTemplate()
{
    QFile file(kStyleTemplate);
    if (!file.open(QIODevice::ReadOnly)) {
        KLOG(Logger::Warning, QStringLiteral("cannot open the style-sheet template"));
        return;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(kByteOrderMark))
        bytes.remove(0, kByteOrderMark.size());
    m_css = textUpToNul(bytes);
}

// With primary_color=#112233, "color: var(primary_color)" becomes "color: #112233". The match is
// exact: a space inside the brackets or an unknown name leaves the text alone. A var() inside a
// value is filled only if its name comes later in the map's order.
void ThemeHandler::applyVariables()
{
    for (auto it = m_variables.constBegin(); it != m_variables.constEnd(); ++it)
        m_css.replace(QStringLiteral("var(") + it.key() + QLatin1Char(')'), it.value());
}

// The sheet is final only after scaling, so cssUpdated waits for it. A directly connected slot
// runs before the picture and the material theme change.
void ThemeHandler::applyTheme()
{
    applyScale();
    emit cssUpdated();
    emit command(CMD_SaveSetting, QVariant());
    applyThemeBackground();
    applyMaterialTheme();
}

// If scale(12) gives 18, "scale<12>px" becomes "18px". Running after applyVariables, it also
// scales sizes that came in with variable values. The result is built in a second string because
// the match positions refer to m_css as it was.
void ThemeHandler::applyScale()
{
    static const QRegularExpression token(QStringLiteral("scale<(\\d+)>"));
    QString scaled;
    scaled.reserve(m_css.size());
    int copiedUpTo = 0;
    auto matches = token.globalMatch(m_css);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        bool isNumber = false;
        const int pixels = match.captured(1).toInt(&isNumber);
        // Digits too large for an int, such as 99999999999, stay as written: copiedUpTo does not
        // move, so the next piece copied includes them.
        if (!isNumber)
            continue;
        scaled += m_css.midRef(copiedUpTo, match.capturedStart() - copiedUpTo);
        scaled += QString::number(scale(pixels));
        copiedUpTo = match.capturedEnd();
    }
    scaled += m_css.midRef(copiedUpTo);
    m_css = scaled;
}

// Returns whether the theme has an Image variable, so a picture refused for its size also gives
// true. Without one, the keeper is told nothing here.
bool ThemeHandler::applyThemeBackground()
{
    const auto image = m_variables.constFind(kImageVariable);
    if (image == m_variables.constEnd())
        return false;
    // QBuffer works on this array through a pointer, so the array must outlive the buffer and the
    // reader.
    QByteArray bytes = QByteArray::fromBase64(image.value().toUtf8());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Multiplied in 64 bits, as 50000 x 50000 is 2.5 billion and would overflow an int. Exactly 50
    // million pixels, such as 10000 x 5000, still pass.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxImagePixels) {
        KLOG(Logger::Warning, QStringLiteral("refused a %1 x %2 picture")
                                  .arg(size.width())
                                  .arg(size.height()));
        return true;
    }
    ThemeBackground::current()->setBackgroundTheme(reader.read());
    return true;
}

// Gives the material widgets their colours from the theme's variables. One missing from the file
// has the default theme's value, or is transparent when that has none either, as getColor decides.
void ThemeHandler::applyMaterialTheme()
{
    struct Role {
        const char *key;
        const char *variable;
    };
    static const Role kRoles[] = {
        {"primary", "primary_color"},     {"secondary", "secondary_color"},   {"tertiary", "tertiary_color"},
        {"text", "text_primary_color"},   {"Warning", "text_warning_color"},  {"gray", "gray_color"},
        {"lightgray", "l_gray_color"},    {"hover", "recycler_item_hover"},
    };
    auto *theme = new QtMaterialTheme;
    for (const Role &role : kRoles)
        theme->setColor(QLatin1String(role.key), getColor(QLatin1String(role.variable)));
    // White and the two greys are the same under every theme, while opqicon follows the text
    // colour.
    theme->setColor(QStringLiteral("opqtxt"), QColor(Qt::white));
    theme->setColor(QStringLiteral("opqicon"), getColor(QStringLiteral("text_primary_color")));
    theme->setColor(QStringLiteral("disabledFg"), QColor(Qt::darkGray));
    theme->setColor(QStringLiteral("disabledBg"), QColor(Qt::gray));
    QtMaterialStyle::instance().setTheme(theme);
}
