#pragma once

#include "model/command/Command.h"

#include <QFont>
#include <QLabel>
#include <QVariant>
#include <QWidget>

class ConnectionTypeWidget;
class QBoxLayout;
class DialogManager;
class QtMaterialFlatButton;
class WaitingSpinnerWidget;

// What the two sign-in form pages (mobile number, activation code) share: the welcome
// background, the connection-settings link with its own popup and popup host, the version
// footer, the main button's place, the busy spinner and the error line with its texts, and
// the busy flag that lets one send through until a failure or a reset. Owned by the sign-in
// wizard; GUI thread.
class SignInFormPage : public QWidget
{
    Q_OBJECT
public:
    // The picture painted under the page, stretched to its size.
    static const QString kBackgroundPath;
    // Shown in the footer as it stands, in both languages.
    static const QString kVersion;

    bool isBusy() const { return busy; }

signals:
    // Commands of the connection-settings popup, passed on unchanged.
    void command(Command cmd, QVariant input);

public slots:
    // Shows the page's connection-settings popup, as it was left, centred over the page.
    void connecttionSettingClicked();

protected:
    // An error line's text: the key in the page's own context, or in the welcome page's
    // when fromIntro is set.
    struct ErrorText {
        int code;
        const char *key;
        bool fromIntro;
    };

    explicit SignInFormPage(QWidget *parent);

    // The key looked up in the context of the page's own class.
    QString pageText(const char *key) const;
    // The key looked up in the welcome page's context.
    static QString introText(const char *key);

    // The page's main button: opaque, primary, disabled, 234 x 40 at (243, 325), outside
    // the layout.
    QtMaterialFlatButton *createMainButton(const QString &text);
    void createSpinner();
    // The hidden error line, holding the key's text until the first error.
    void createErrorLabel(const char *key);
    // The link, its popup (preset to no proxy, fields empty) and the popup's host; the link
    // stands at the top corner the page reads from.
    void createConnectionSetting();
    // The footer: "_Version", one space, kVersion, grey, right-aligned in both directions.
    void createVersionLabel();

    // A fixed vertical gap of the page's column.
    static void addFixedGap(QBoxLayout *layout, int height);

    // Starts a send: busy, spinner shown and turning.
    void setBusy();
    // Back to idle: spinner hidden and stopped, busy cleared.
    void setIdle();
    // The text of `code` from `table`; the internal-error text followed directly by the
    // code when it is not listed.
    template<int N>
    QString errorText(int code, const ErrorText (&table)[N]) const { return errorText(code, table, N); }
    // Shows the text on the error line, sized to it, and idles the page.
    void showErrorText(const QString &text);
    // Hides and empties the error line.
    void clearError();

    void paintEvent(QPaintEvent *event) override;
    // Keep the connection-settings link at the page's top corner the language reads from.
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

    QFont versionFont;
    QLabel *errorLabel = nullptr;
    WaitingSpinnerWidget *waitingSpinner = nullptr;
    QtMaterialFlatButton *connectionSettingButton = nullptr;
    ConnectionTypeWidget *connectionTypeWidget = nullptr;
    DialogManager *connectionDialogManager = nullptr;
    QLabel versionLabel;
    bool busy = false;

private:
    QString errorText(int code, const ErrorText *table, int count) const;
    // The link at the top-left corner in English, the top-right one in Persian.
    void placeConnectionLink();
};
