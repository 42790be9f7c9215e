/*
 * Holds the preferences as one plain Values record behind a mutex and converts that record to and
 * from JSON. Three tables pair a JSON key with a pointer to member and a default; setDefaults,
 * toJson and fromJson loop over them, while the send key is handled by hand because it is stored
 * as a word. Whole-record changes are prepared aside and moved in under the lock, so a reader
 * meets either the old record or the new one. The accessors at the end are generated by macros and
 * lock for one field at a time.
 */
#include "runtime/MainSettings.h"

#include <QMutexLocker>

namespace {

const char kSendKeyKey[] = "_sendKey";
const char kEnterWord[] = "enter";
const char kControlEnterWord[] = "controlEnter";
const char kDefaultBackground[] = ":/Images/img_default_chat_bg.png";
// The stored passcode when none was ever set, and the word the settings page stores when
// the user removes one; both mean that the window is not locked.
const char kDefaultPassword[] = "NOPASSWORD";
const char kNoPasscode[] = "VYMLDKOQGW";
const int kNoProxy = 2; // QNetworkProxy::NoProxy

} // namespace

// One row per field: its JSON key and its default, which is also the value an absent key
// reads as.
struct MainSettingsFields {
    using Values = MainSettings::Values;
    // The pointer to member lets one loop reach a different field of Values for each row, through
    // values.*field.member.
    template <typename T> struct Field {
        const char *key;
        T Values::*member;
        T defaultValue;
    };
    // The default is a C string, so the table needs no code run at start-up; setDefaults converts
    // it with fromLatin1, which limits defaults to Latin-1.
    struct TextField {
        const char *key;
        QString Values::*member;
        const char *defaultValue;
    };

    static const Field<bool> bools[];
    static const Field<int> ints[];
    static const TextField texts[];

    static void setDefaults(Values &values);
};

// The bools and ints of Values have no initialisers of their own. A field added there without a
// row in these tables would hold an indeterminate value and be absent from the JSON.
const MainSettingsFields::Field<bool> MainSettingsFields::bools[] = {
    {"_autoDownloadImages", &Values::autoDownloadImages, true},
    {"_autoDownloadVideos", &Values::autoDownloadVideos, false},
    {"_autoDownloadFiles", &Values::autoDownloadFiles, false},
    {"_notificationsEnabled", &Values::notificationsEnabled, true},
    {"_notificationSoundEnabled", &Values::notificationSoundEnabled, true},
    {"_notificationPreviewEnabled", &Values::notificationPreviewEnabled, true},
    {"_ismaximized", &Values::isMaximized, false},
};

const MainSettingsFields::Field<int> MainSettingsFields::ints[] = {
    {"_scaleFactor", &Values::scaleFactor, 0},
    {"_appsizewidth", &Values::appSizeWidth, -1},
    {"_appsizeheight", &Values::appSizeHeight, -1},
    {"_appposx", &Values::appPosX, -1},
    {"_appposy", &Values::appPosY, -1},
    {"_proxyType", &Values::proxyType, kNoProxy},
    {"_proxyPort", &Values::proxyPort, -1},
    {"_font", &Values::font, 0},
};

const MainSettingsFields::TextField MainSettingsFields::texts[] = {
    {"_chatBackgroundPath", &Values::chatBackgroundPath, kDefaultBackground},
    {"_password", &Values::password, kDefaultPassword},
    {"_proxyHostName", &Values::proxyHostName, ""},
    {"_proxyUsername", &Values::proxyUsername, ""},
    {"_proxyPassword", &Values::proxyPassword, ""},
    {"_themeState", &Values::themeState, "defaulttheme"},
    {"_lastBackgroundPath", &Values::lastBackgroundPath, kDefaultBackground},
    {"_language", &Values::language, "default"},
    {"_lastthemeState", &Values::lastThemeState, "nouserthemeloaded"},
};

void MainSettingsFields::setDefaults(Values &values)
{
    for (const auto &field : bools)
        values.*field.member = field.defaultValue;
    for (const auto &field : ints)
        values.*field.member = field.defaultValue;
    for (const auto &field : texts)
        values.*field.member = QString::fromLatin1(field.defaultValue);
    // The send key has no table row, so it needs its own line here, in toJson and in fromJson.
    values.sendKey = MainSettings::SendOnEnter;
}

MainSettings::MainSettings()
{
    MainSettingsFields::setDefaults(m_values);
}

// Only the values are copied, under the other record's lock; a QMutex cannot be copied, so the new
// record has its own.
MainSettings::MainSettings(const MainSettings &other)
    : AbstractData(), AbstractDBJsonable(), m_values(other.snapshot())
{
}

MainSettings &MainSettings::operator=(const MainSettings &other)
{
    if (this != &other) {
        // The snapshot releases the other record's lock before this one's is taken. Holding both
        // would let a = b and b = a on two threads deadlock.
        Values values = other.snapshot();
        QMutexLocker locker(&m_lock);
        m_values = std::move(values);
    }
    return *this;
}

bool MainSettings::operator==(const MainSettings &other) const
{
    // Send keys are compared as their stored words, so 0 and an out-of-range 5 count as equal:
    // both are written as "enter".
    return toJson() == other.toJson();
}

MainSettings::Values MainSettings::snapshot() const
{
    QMutexLocker locker(&m_lock);
    return m_values;
}

// Returns a copy made while the lock is held; a reference would be read after the lock is gone.
template <typename T> T MainSettings::get(T Values::*field) const
{
    QMutexLocker locker(&m_lock);
    return m_values.*field;
}

// Each call locks for one field only, so between setting a width and a height another thread can
// see the new width with the old height.
template <typename T> void MainSettings::set(T Values::*field, const T &value)
{
    QMutexLocker locker(&m_lock);
    m_values.*field = value;
}

QString MainSettings::defaultChatBackgroundPath()
{
    return QLatin1String(kDefaultBackground);
}

QString MainSettings::noPasscodeWord()
{
    return QLatin1String(kDefaultPassword);
}

QString MainSettings::sendKeyToString(int sendKey)
{
    return QLatin1String(sendKey == SendOnControlEnter ? kControlEnterWord : kEnterWord);
}

int MainSettings::sendKeyFromString(const QString &text)
{
    // The match is exact: other words, another letter case and an empty text all read as
    // SendOnEnter.
    return text == QLatin1String(kControlEnterWord) ? SendOnControlEnter : SendOnEnter;
}

void MainSettings::clear()
{
    // The defaults are built before locking, so the lock covers just the move.
    Values values;
    MainSettingsFields::setDefaults(values);
    QMutexLocker locker(&m_lock);
    m_values = std::move(values);
}

QJsonObject MainSettings::toJson() const
{
    // One snapshot makes all the fields come from the same moment and lets the JSON be built
    // without the lock.
    const Values values = snapshot();
    QJsonObject json;
    for (const auto &field : MainSettingsFields::bools)
        json.insert(QLatin1String(field.key), values.*field.member);
    for (const auto &field : MainSettingsFields::ints)
        json.insert(QLatin1String(field.key), values.*field.member);
    for (const auto &field : MainSettingsFields::texts)
        json.insert(QLatin1String(field.key), values.*field.member);
    json.insert(QLatin1String(kSendKeyKey), sendKeyToString(values.sendKey));
    return json;
}

namespace {

// A whole JSON number as int; a fraction, another type or a number outside int gives 0.
int wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    const int whole = value.toInt();
    // Comparing back as double rejects what int cannot hold exactly: 640.0 gives 640, but 1.5
    // gives 0.
    return double(whole) == number ? whole : 0;
}

} // namespace

bool MainSettings::fromJson(const QJsonObject &json)
{
    // Reading starts from the defaults, not from the current values, so a key absent from the JSON
    // resets its field.
    Values values;
    MainSettingsFields::setDefaults(values);
    for (const auto &field : MainSettingsFields::bools) {
        const auto it = json.constFind(QLatin1String(field.key));
        // A present value that is not a bool gives false, not the row's default:
        // "_autoDownloadImages" is true when absent but false when it holds the text "yes".
        if (it != json.constEnd())
            values.*field.member = it->toBool(false);
    }
    for (const auto &field : MainSettingsFields::ints) {
        const auto it = json.constFind(QLatin1String(field.key));
        // Likewise, an absent "_proxyType" gives 2, while the text "2" gives 0.
        if (it != json.constEnd())
            values.*field.member = wholeNumber(*it);
    }
    for (const auto &field : MainSettingsFields::texts) {
        const auto it = json.constFind(QLatin1String(field.key));
        // A value of another type, null included, gives an empty text instead of the default.
        if (it != json.constEnd())
            values.*field.member = it->toString();
    }
    const auto sendKey = json.constFind(QLatin1String(kSendKeyKey));
    if (sendKey != json.constEnd())
        values.sendKey = sendKeyFromString(sendKey->toString());

    // Locked only now, when parsing is done, so other threads never see a half-read record. No
    // input is refused, hence the constant true.
    QMutexLocker locker(&m_lock);
    m_values = std::move(values);
    return true;
}

// The getter must bear the name of its Values member, because &Values::getter is formed from it.
// The setter's name is free, as with isMaximized and setMaximized.
#define KELVANI_MAIN_SETTINGS_ACCESSORS(Type, getter, setter)                                      \
    Type MainSettings::getter() const { return get(&Values::getter); }                            \
    void MainSettings::setter(Type value) { set(&Values::getter, value); }
#define KELVANI_MAIN_SETTINGS_TEXT_ACCESSORS(getter, setter)                                       \
    QString MainSettings::getter() const { return get(&Values::getter); }                         \
    void MainSettings::setter(const QString &value) { set(&Values::getter, value); }

KELVANI_MAIN_SETTINGS_ACCESSORS(bool, autoDownloadImages, setAutoDownloadImages)
KELVANI_MAIN_SETTINGS_ACCESSORS(bool, autoDownloadVideos, setAutoDownloadVideos)
KELVANI_MAIN_SETTINGS_ACCESSORS(bool, autoDownloadFiles, setAutoDownloadFiles)
KELVANI_MAIN_SETTINGS_ACCESSORS(bool, notificationsEnabled, setNotificationsEnabled)
KELVANI_MAIN_SETTINGS_ACCESSORS(bool, notificationSoundEnabled, setNotificationSoundEnabled)
KELVANI_MAIN_SETTINGS_ACCESSORS(bool, notificationPreviewEnabled, setNotificationPreviewEnabled)
KELVANI_MAIN_SETTINGS_TEXT_ACCESSORS(chatBackgroundPath, setChatBackgroundPath)
KELVANI_MAIN_SETTINGS_ACCESSORS(int, sendKey, setSendKey)
KELVANI_MAIN_SETTINGS_ACCESSORS(int, scaleFactor, setScaleFactor)
KELVANI_MAIN_SETTINGS_TEXT_ACCESSORS(password, setPassword)

bool MainSettings::hasPasscode() const
{
    // The value is fetched once, so both comparisons judge the same text even if another thread
    // sets a new one.
    const QString value = password();
    return value != QLatin1String(kNoPasscode) && value != QLatin1String(kDefaultPassword);
}
KELVANI_MAIN_SETTINGS_ACCESSORS(int, appSizeWidth, setAppSizeWidth)
KELVANI_MAIN_SETTINGS_ACCESSORS(int, appSizeHeight, setAppSizeHeight)
KELVANI_MAIN_SETTINGS_ACCESSORS(int, appPosX, setAppPosX)
KELVANI_MAIN_SETTINGS_ACCESSORS(int, appPosY, setAppPosY)
KELVANI_MAIN_SETTINGS_ACCESSORS(bool, isMaximized, setMaximized)
KELVANI_MAIN_SETTINGS_ACCESSORS(int, proxyType, setProxyType)
KELVANI_MAIN_SETTINGS_TEXT_ACCESSORS(proxyHostName, setProxyHostName)
KELVANI_MAIN_SETTINGS_ACCESSORS(int, proxyPort, setProxyPort)
KELVANI_MAIN_SETTINGS_TEXT_ACCESSORS(proxyUsername, setProxyUsername)
KELVANI_MAIN_SETTINGS_TEXT_ACCESSORS(proxyPassword, setProxyPassword)
KELVANI_MAIN_SETTINGS_ACCESSORS(int, font, setFont)
KELVANI_MAIN_SETTINGS_TEXT_ACCESSORS(themeState, setThemeState)
KELVANI_MAIN_SETTINGS_TEXT_ACCESSORS(lastBackgroundPath, setLastBackgroundPath)
KELVANI_MAIN_SETTINGS_TEXT_ACCESSORS(language, setLanguage)
KELVANI_MAIN_SETTINGS_TEXT_ACCESSORS(lastThemeState, setLastThemeState)
