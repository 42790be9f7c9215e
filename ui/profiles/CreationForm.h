#pragma once

#include "kit/AbstractPopUp.h"
#include "model/command/Command.h"
#include "profiles/AvatarChoice.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

class AvatarUpload;
class IconButton;
class LineEditWithEmoji;
class QLabel;
class QVBoxLayout;
class QtMaterialFlatButton;

// What the group and the channel creation popups share: an information page with the
// picture, the name and the description (each form adds its own fields and lays the page
// out), and a member page hosting the shared contact picker between its title and the back
// and create buttons. "_Create" uploads the chosen picture first and then hands on what the
// user confirmed, with the picture's addresses; a failed upload toasts and sends nothing.
// The texts come from each form, in its own words. A hidden child of the main window for
// the whole run, opened with reset; GUI thread.
class CreationForm : public AbstractPopUp
{
    Q_OBJECT
public:
    // Pages of showPage: the information page, the same re-centred, the member page.
    enum Page { InformationPage = 0, InformationPageRecentred = 1, MemberPage = 2 };
    // The words of the form: its title and its buttons.
    struct Texts
    {
        QString title;
        QString ignore;
        QString next;
        QString back;
        QString create;
    };

    // Asks for the selectable contacts, empties the form, shows the information page and
    // takes the contact picker into the member page.
    void reset();
    virtual void showPage(int page) = 0;

    // The parts the tests drive.
    LineEditWithEmoji *nameField() const { return m_name; }
    IconButton *cameraButton() const { return m_camera; }
    QWidget *informationPage() const { return m_informationPage; }
    QWidget *memberPage() const { return m_memberPage; }
    QtMaterialFlatButton *nextButton() const { return m_next; }
    QtMaterialFlatButton *createButton() const { return m_create; }
    QtMaterialFlatButton *backButton() const { return m_back; }
    QtMaterialFlatButton *ignoreButton() const { return m_ignore; }
    bool isUploading() const { return !m_upload.isNull(); }

signals:
    void command(Command command, QVariant request = QVariant());

public slots:
    void selectImage();
    void ignorClicked();
    void backClicked();
    void createClicked();

protected:
    // The picture dialog opens in `pictureFolder` (empty: where it last was); the titles
    // wear `titleStyle` (an object name of the style sheet; null: the text's own colour).
    CreationForm(QWidget *parent, const Texts &texts, const QSize &informationSize, const QString &pictureFolder,
                 const char *titleStyle);

    // The information page's parts, each form calling them in its fields' order (the order
    // the keyboard's Tab follows): the title and the subtitle; the name, the picture and the
    // description; the error line; the ignore and next buttons.
    QLabel *makeTitle(QWidget *page) const;
    QLabel *makeSubtitle(const QString &text, QWidget *page) const;
    void makeNameFields(QWidget *page, const QString &nameHint, const QString &descriptionHint);
    void makeErrorLine(QWidget *page);
    void makeInformationButtons(QWidget *page);
    void buildMemberPage();
    // Picture, ignore, back and create; each form connects its own next.
    void connectCommonButtons();

    // Empties the shared fields; a form empties its own after.
    virtual void clearForm();
    // Keeps what the form holds now for the upload's end.
    virtual void keepRequest() = 0;
    // Hands on the kept request with the picture's addresses (empty without a picture).
    virtual void sendKeptRequest(const QString &fileUrl, const QString &thumbnailUrl) = 0;
    virtual void dropKeptRequest() = 0;

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

    const Texts m_texts;
    const int m_iconSize;
    const QSize m_informationSize;
    const QSize m_memberSize;
    QWidget *m_informationPage = nullptr;
    QWidget *m_memberPage = nullptr;
    LineEditWithEmoji *m_name = nullptr;
    IconButton *m_camera = nullptr;
    LineEditWithEmoji *m_description = nullptr;
    QLabel *m_error = nullptr;
    QtMaterialFlatButton *m_next = nullptr;
    QtMaterialFlatButton *m_ignore = nullptr;
    QtMaterialFlatButton *m_create = nullptr;
    QtMaterialFlatButton *m_back = nullptr;

private:
    void pictureUploaded(QString filePath, QString fileId, QString fileUrl, QString thumbnailUrl);
    void pictureFailed(QString filePath, int error, QString message);

    const QString m_pictureFolder;
    const char *m_titleStyle;
    AvatarChoice m_avatar;
    // The running upload of the kept request's picture.
    QPointer<AvatarUpload> m_upload;
    QVBoxLayout *m_pickerColumn = nullptr;
};
