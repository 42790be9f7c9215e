#pragma once

#include "runtime/AbstractDBJsonable.h"

#include <QMetaType>
#include <QMutex>
#include <QString>

// The user's preferences (downloads, notifications, background, send key, scale, app lock,
// window geometry, proxy, font, theme, language). One process-wide instance is shared by
// the GUI and the core thread, so every accessor and every copy takes the record's lock.
// The stored form is the wire form; it never leaves the device.
class MainSettings : public AbstractDBJsonable
{
public:
    enum SendKey { SendOnEnter = 0, SendOnControlEnter = 1 };

    MainSettings();
    MainSettings(const MainSettings &other);
    MainSettings &operator=(const MainSettings &other);
    ~MainSettings() override = default;

    bool operator==(const MainSettings &other) const;
    bool operator!=(const MainSettings &other) const { return !(*this == other); }

    // The built-in chat background, the default of "_chatBackgroundPath" and "_lastBackgroundPath".
    static QString defaultChatBackgroundPath();
    // The "_password" value of a window without app lock, which the passcode popup stores
    // when the user turns the lock off.
    static QString noPasscodeWord();
    static QString sendKeyToString(int sendKey);
    static int sendKeyFromString(const QString &text);

    void clear() override;
    bool isEmpty() const override { return false; }
    QJsonObject toJson() const override;
    bool fromJson(const QJsonObject &json) override;
    QJsonObject toDBJson() const override { return toJson(); }
    bool fromDBJson(const QJsonObject &json) override { return fromJson(json); }

    bool autoDownloadImages() const;
    void setAutoDownloadImages(bool value);
    bool autoDownloadVideos() const;
    void setAutoDownloadVideos(bool value);
    bool autoDownloadFiles() const;
    void setAutoDownloadFiles(bool value);
    bool notificationsEnabled() const;
    void setNotificationsEnabled(bool value);
    bool notificationSoundEnabled() const;
    void setNotificationSoundEnabled(bool value);
    bool notificationPreviewEnabled() const;
    void setNotificationPreviewEnabled(bool value);
    QString chatBackgroundPath() const;
    void setChatBackgroundPath(const QString &value);
    int sendKey() const;
    void setSendKey(int value);
    int scaleFactor() const;
    void setScaleFactor(int value);
    QString password() const;
    void setPassword(const QString &value);
    // Whether an app-lock passcode is set: the stored value is neither the settings page's
    // no-passcode word nor the record's default. Callers ask this instead of reading the
    // passcode, so it never travels further than the record.
    bool hasPasscode() const;
    int appSizeWidth() const;
    void setAppSizeWidth(int value);
    int appSizeHeight() const;
    void setAppSizeHeight(int value);
    int appPosX() const;
    void setAppPosX(int value);
    int appPosY() const;
    void setAppPosY(int value);
    bool isMaximized() const;
    void setMaximized(bool value);
    int proxyType() const;
    void setProxyType(int value);
    QString proxyHostName() const;
    void setProxyHostName(const QString &value);
    int proxyPort() const;
    void setProxyPort(int value);
    QString proxyUsername() const;
    void setProxyUsername(const QString &value);
    QString proxyPassword() const;
    void setProxyPassword(const QString &value);
    int font() const;
    void setFont(int value);
    QString themeState() const;
    void setThemeState(const QString &value);
    QString lastBackgroundPath() const;
    void setLastBackgroundPath(const QString &value);
    QString language() const;
    void setLanguage(const QString &value);
    QString lastThemeState() const;
    void setLastThemeState(const QString &value);

private:
    // The plain field set; the field tables in the .cpp walk it for clear and the JSON forms.
    struct Values {
        bool autoDownloadImages;
        bool autoDownloadVideos;
        bool autoDownloadFiles;
        bool notificationsEnabled;
        bool notificationSoundEnabled;
        bool notificationPreviewEnabled;
        QString chatBackgroundPath;
        int sendKey;
        int scaleFactor;
        QString password;
        int appSizeWidth;
        int appSizeHeight;
        int appPosX;
        int appPosY;
        bool isMaximized;
        int proxyType;
        QString proxyHostName;
        int proxyPort;
        QString proxyUsername;
        QString proxyPassword;
        int font;
        QString themeState;
        QString lastBackgroundPath;
        QString language;
        QString lastThemeState;
    };
    friend struct MainSettingsFields;

    Values snapshot() const;
    template <typename T> T get(T Values::*field) const;
    template <typename T> void set(T Values::*field, const T &value);

    mutable QMutex m_lock;
    Values m_values;
};

Q_DECLARE_METATYPE(MainSettings)
