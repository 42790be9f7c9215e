#pragma once

#include "model/command/Command.h"

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

// The keeper of the current theme: loads the default, night or user theme (theme files of
// name=value lines over the built-in defaults), builds the application style sheet from the
// template, keeps the theme state in the preferences, hands the theme's picture to the
// background gallery and sets the kit's colour roles. One process-wide instance, created on
// first use without parent and kept for the run; GUI thread.
class ThemeHandler : public QObject
{
    Q_OBJECT
public:
    static ThemeHandler *instance();

    // The colour of a theme variable, a colour name or the style sheet's rgb() and rgba()
    // forms; transparent when absent or empty, invalid when the value is no colour.
    QColor getColor(const QString &name) const;
    // The variable's text, or "white" when absent or empty.
    QString getColorName(const QString &name) const;
    QString styleSheet() const { return m_css; }
    QString themeState() const;
    bool isNightMode() const;
    QMap<QString, QString> variables() const { return m_variables; }

    void resetThemeToDefault();
    // Who tells the user that a theme file was refused: a toast of the handler's own, or the
    // caller, which shows a notice of its own (one notice, never two).
    enum class RefusalNotice { Toast, ByCaller };
    // Validates a user theme file; when valid, applies it 300 ms later. The validation's result.
    bool setUserThemeFile(const QString &path, RefusalNotice notice = RefusalNotice::Toast);
    void activateNightMode();
    void leaveNightMode();

    // Theme files. loadThemeFile replaces the variables by the defaults overlaid with the
    // file; encrypted says the file is the user theme's private copy.
    void loadThemeFile(const QString &path, bool encrypted);
    void readDefaultVariables();
    static bool validateThemeFile(const QString &path);
    static bool isVersionGreater(const QString &version);
    static bool computeCheckSum(const QByteArray &expected, const QString &text);
    // Writes the private encrypted copy of the user theme file at path.
    void storeUserThemeCopy(const QString &path);
    static QString userThemeCopyPath();
    // The settings that hold the copy's AES-128 key and IV (32 hexadecimal digits each); the
    // built-in values stand when they are unset.
    static const QString kCopyKeySetting;
    static const QString kCopyIvSetting;

    static void saveCurrentBackground();

signals:
    void cssUpdated();
    void command(Command command, QVariant request = QVariant());
    void syntaxerror(int lineNumber);
    void repeatedvariable(const QString &variable);
    void themefileNotFound();

public slots:
    void userThemeFirstLoadRoutine();

private:
    ThemeHandler();

    void loadDefaultTheme();
    void loadNightMode();
    void loadUserTheme();
    void loadUserThemeFile(const QString &path);
    // The five steps every loader shares: file, template, variables, state, application.
    void loadTheme(const QString &path, bool encrypted, const QString &state);
    void readCssTemplate();
    void applyVariables();
    void applyTheme();
    void applyScale();
    bool applyThemeBackground();
    void applyMaterialTheme();
    void saveLastThemeState();
    void saveStateBeforeNightMode();
    // Stores each name=value line of text; imageLines lets "Image" keep its Base64 value.
    void readVariables(const QString &text, bool imageLines);

    QMap<QString, QString> m_variables;
    QString m_css;
    QString m_chosenThemeFile;
    // Set while the default theme stands in for a file that could not be opened, so a
    // default theme that cannot be opened either is not tried again.
    bool m_fallingBack = false;
};
