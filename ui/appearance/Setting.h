#pragma once

#include "appearance/ActiveSessionsWidget.h"
#include "appearance/ConnectionTypeWidget.h"
#include "appearance/PasswordPopup.h"
#include "kit/PopUpWarning.h"
#include "model/command/Command.h"
#include "model/entity/Contact.h"
#include "profiles/AvatarChoice.h"
#include "profiles/UserProfile.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

class CustomScrollArea;
class ElidedLabel;
class FlatTextArea;
class IconButton;
class ImageViewer;
class Label;
class QBoxLayout;
class QButtonGroup;
class QLabel;
class QSlider;
class QVBoxLayout;
class QtMaterialCheckBox;
class QtMaterialCheckable;
class QtMaterialFlatButton;
class QtMaterialRadioButton;
class QtMaterialToggle;
class StaticFile;
class WaitingSpinnerWidget;

// The settings page of the side panel: the user's own profile header (picture, name,
// number, public id, motto, with the picture change and the profile editor) over the
// sections General, Notifications, Multimedia, Privacy and security and Appearance. Its rows
// mirror the shared preferences record: each opening reads them, each hide writes them back
// and asks the core to save. Language, font and interface scale are read only at start, so
// a confirmed change of one of them saves and restarts the program. The page reaches the
// core only through its command signal; answers come in through processResponse. Made once
// by the side panel and kept for the run; GUI thread.
class Setting : public QWidget
{
    Q_OBJECT
public:
    // Asks for a file: parent, caption, starting folder, filter; empty when cancelled.
    using FileDialog = AvatarChoice::FileDialog;

    // The pending language a question is about.
    enum PendingLanguage { NoLanguage = 0, EnglishLanguage = 1, PersianLanguage = 2 };
    // The fonts of "_font", in the order of their radios.
    static constexpr int kFontCount = 3;
    // The slider's range and the lowest factor that may be chosen, in percent.
    static constexpr int kScaleMaximum = 240;
    static constexpr int kScaleMinimum = 100;
    static constexpr int kScaleStep = 10;
    // From a confirmed restart question to the end of the run.
    static constexpr int kRestartDelayMs = 100;
    // The applicators of the page's questions.
    static const QString kLanguageQuestion;
    static const QString kFontQuestion;
    static const QString kScaleQuestion;
    static const QString kDeletePictureQuestion;
    static const QString kThemeNotValidNotice;

    explicit Setting(QWidget *parent = nullptr);
    ~Setting() override;

    // The answers 0, 2, 4, 133 and 134; others are not the page's.
    void processResponse(Command command, QVariant response);
    // Fills the profile header from the user's own record.
    void setProfileHeader(const Contact &contact);

    // Tests put a theme file dialog of their own here; an empty one restores the platform's.
    static void setThemeFileDialog(FileDialog dialog);

    // The rows, for the side panel's tests and the page's own.
    QtMaterialRadioButton *languageRadio(int language) const;
    QtMaterialRadioButton *sendKeyRadio(int sendKey) const;
    QtMaterialToggle *notificationsToggle() const { return m_notificationsToggle; }
    QtMaterialToggle *previewToggle() const { return m_previewToggle; }
    QWidget *previewRow() const { return m_previewRow; }
    QtMaterialCheckBox *downloadBox(int index) const { return m_downloadBoxes.value(index); }
    QtMaterialFlatButton *setPasscodeButton() const { return m_setPasscode; }
    QtMaterialFlatButton *changePasscodeButton() const { return m_changePasscode; }
    QtMaterialFlatButton *disablePasscodeButton() const { return m_disablePasscode; }
    QtMaterialFlatButton *connectionTypeButton() const { return m_connectionType; }
    QtMaterialFlatButton *activeSessionsButton() const { return m_activeSessions; }
    QtMaterialRadioButton *fontRadio(int font) const { return m_fontRadios.value(font); }
    // The font's name beside its radio, in that font.
    Label *fontName(int font) const { return m_fontNames.value(font); }
    QtMaterialCheckBox *autoScaleBox() const { return m_autoScale; }
    QSlider *scaleSlider() const { return m_scaleSlider; }
    QLabel *scaleLabel() const { return m_scaleLabel; }
    QtMaterialFlatButton *applyScaleButton() const { return m_applyScale; }
    ImageViewer *backgroundPreview() const { return m_backgroundPreview; }
    QtMaterialFlatButton *chooseBackgroundButton() const { return m_chooseBackground; }
    QtMaterialFlatButton *chooseThemeButton() const { return m_chooseTheme; }
    QtMaterialFlatButton *resetThemeButton() const { return m_resetTheme; }
    // The popups, null until first shown.
    PasswordPopup *passcodePopup() const { return m_passcodePopup; }
    ConnectionTypeWidget *proxyPopup() const { return m_proxyPopup; }
    ActiveSessionsWidget *sessionsPopup() const { return m_sessionsPopup; }
    QLabel *titleLabel() const { return m_title; }
    // The profile header.
    QLabel *numberLabel() const { return m_numberLabel; }
    ElidedLabel *nicknameLabel() const { return m_nicknameLabel; }
    ElidedLabel *mottoLabel() const { return m_mottoLabel; }
    FlatTextArea *idLine() const { return m_idLine; }
    QtMaterialFlatButton *editButton() const { return m_editButton; }
    QtMaterialFlatButton *deletePictureButton() const { return m_deletePicture; }
    IconButton *avatar() const { return m_avatar; }
    WaitingSpinnerWidget *spinner() const { return m_spinner; }
    // The own-profile editor, made now if it was not yet.
    UserProfile *profilePopup();

signals:
    void command(Command cmd, QVariant var);
    // True while a local passcode is set.
    void lockIconState(bool state);

public slots:
    // The open routine: the rows take the shared record's values.
    void aboutToOpen();
    // The close routine: the rows go into the shared record, which the core is asked to save.
    void aboutToClose();

private slots:
    void profileEditPressed();
    void deleteProfilePicPressed();
    void scaleButtomClicked();
    void scaleSliderValueChanged(int value);
    void autoScaleClicked(bool s);
    void InterfaceScaleResponse(PopUpWarning::response rsp, const QString &applicator);
    void deleteProfilePicResponce(PopUpWarning::response rsp, const QString &applicator);
    void changeLanguageResponse(PopUpWarning::response rsp, const QString &applicator);
    void restartApp();
    void setPassword();
    void changeLocalPassword();
    void disableLocalPassword();
    void newPasswordSet(QString newPassword);
    void chooseBackgroundPressed();
    void connectionTypePressed();
    void activeSessionsPressed();
    void backgroundChanged(const QString &url);
    void backgroundChanged(const QImage &image);
    void chooseThemeRoutine();
    void resetThemeToDefault();
    void languageChangedClicked();
    void chooseFontToggled();
    // The send key chosen holds at once, for the chat beside the page too.
    void sendKeyToggled(bool checked);
    void chooseFontResponse(PopUpWarning::response rsp, const QString &applicator);
    void selectProfileImage();
    void UploadImageFinish(QString filePath, QString id, QString fileUrl, QString thumbnailUrl);
    void profileImageReady(QImage img);
    void UploadError(QString filePath, int errorCode, QString errorMessage);
    void notifActiveStateChanged(bool state);

protected:
    // A wheel turned over the scale slider scrolls the page: the slider moves only when
    // dragged, clicked or keyed.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The preference rows' values, as the open routine showed them or as they stand now.
    struct RowValues {
        bool images = false;
        bool videos = false;
        bool files = false;
        bool notifications = false;
        bool preview = false;
        // MainSettings::SendKey, or kNoSendKey while neither radio is checked.
        int sendKey = 0;
        int scaleFactor = 0;
        int font = 0;
    };
    static constexpr int kNoSendKey = -1;
    RowValues rowValues() const;

    // Building, top to bottom.
    QWidget *buildProfileHeader();
    void buildGeneral(QVBoxLayout *content);
    void buildNotifications(QVBoxLayout *content);
    void buildMultimedia(QVBoxLayout *content);
    void buildPrivacy(QVBoxLayout *content);
    void buildAppearance(QVBoxLayout *content);
    void addSection(QVBoxLayout *content, const char *titleKey, bool separatorAfter,
                    void (Setting::*rows)(QVBoxLayout *));
    QLabel *makeLabel(const QString &text, const char *styleClass, bool bold = false);
    QtMaterialFlatButton *makeButton(const char *key);
    QtMaterialRadioButton *makeRadio(const QString &text);
    QtMaterialCheckBox *makeCheckBox(const char *key);
    void styleCheckable(QtMaterialCheckable *button, double indicator);
    // A row of a label over a column of choices, the label aligned to the top.
    QBoxLayout *choiceRow(QLabel *label, const QList<QWidget *> &choices, int choiceGap);

    // One restart question with yes and no; the answer comes to slot.
    void ask(const char *textKey, const QString &applicator, bool closeOnOutsideClick,
             void (Setting::*slot)(PopUpWarning::response, const QString &));
    // The close routine now and the restart kRestartDelayMs later.
    void saveAndRestart();
    void showPasscodeState(bool passcodeSet);
    void showPasscodePopup(int mode);
    // The passcode and sessions popups' size: the page's less a margin.
    QSize popupSize() const;
    void placeSliderOn(int percent);
    void showPictureFile(const QString &path);
    void showDefaultAvatar();
    // Asks for the picture the record names; a download of a picture it no longer names is
    // dropped, so its late answer never covers the one shown (empty: none is asked for).
    void requestHeaderPicture(const QString &thumbnailUrl);
    // The avatar's side in device pixels.
    int avatarSide() const;
    void showRoundPicture(const QImage &image);
    void toast(const QString &text);
    // The user's own record as last confirmed: the one the profile editor holds once it
    // exists, the last record received before.
    Contact confirmedRecord() const;

    // Page.
    QLabel *m_title = nullptr;
    CustomScrollArea *m_scrollArea = nullptr;
    QWidget *m_content = nullptr;
    QList<QtMaterialRadioButton *> m_languageRadios;
    QButtonGroup *m_languageGroup = nullptr;
    QList<QtMaterialRadioButton *> m_sendKeyRadios;
    QtMaterialToggle *m_notificationsToggle = nullptr;
    QtMaterialToggle *m_previewToggle = nullptr;
    QWidget *m_previewRow = nullptr;
    QList<QtMaterialCheckBox *> m_downloadBoxes;
    QtMaterialFlatButton *m_setPasscode = nullptr;
    QtMaterialFlatButton *m_changePasscode = nullptr;
    QtMaterialFlatButton *m_disablePasscode = nullptr;
    QtMaterialFlatButton *m_connectionType = nullptr;
    QtMaterialFlatButton *m_activeSessions = nullptr;
    QList<QtMaterialRadioButton *> m_fontRadios;
    QList<Label *> m_fontNames;
    QtMaterialCheckBox *m_autoScale = nullptr;
    QSlider *m_scaleSlider = nullptr;
    QLabel *m_scaleLabel = nullptr;
    QtMaterialFlatButton *m_applyScale = nullptr;
    ImageViewer *m_backgroundPreview = nullptr;
    QtMaterialFlatButton *m_chooseBackground = nullptr;
    QtMaterialFlatButton *m_chooseTheme = nullptr;
    QtMaterialFlatButton *m_resetTheme = nullptr;
    QPointer<PasswordPopup> m_passcodePopup;
    QPointer<ConnectionTypeWidget> m_proxyPopup;
    QPointer<ActiveSessionsWidget> m_sessionsPopup;

    int m_storedScale = 0;
    int m_pendingScale = 0;
    int m_storedFont = 0;
    int m_pendingFont = 0;
    int m_pendingLanguage = NoLanguage;
    // The rows as the last opening showed them (updated by each close); nothing before the
    // first opening, whose rows do not hold the stored values yet.
    std::optional<RowValues> m_shownRows;
    // The background path the preview shows, so an opening loads it only when it changed.
    QString m_previewShown;

    // Profile header.
    QLabel *m_numberLabel = nullptr;
    ElidedLabel *m_nicknameLabel = nullptr;
    ElidedLabel *m_mottoLabel = nullptr;
    FlatTextArea *m_idLine = nullptr;
    QtMaterialFlatButton *m_editButton = nullptr;
    QtMaterialFlatButton *m_deletePicture = nullptr;
    IconButton *m_avatar = nullptr;
    WaitingSpinnerWidget *m_spinner = nullptr;
    StaticFile *m_avatarFile = nullptr;
    // The picture m_avatarFile fetches.
    QString m_avatarUrl;
    QPointer<UserProfile> m_profilePopup;
    Contact m_ownRecord;
    QString m_memberId;
};
