#pragma once

#include "kit/AbstractPopUp.h"
#include "model/command/Command.h"
#include "model/entity/GroupInfoMembers.h"
#include "profiles/AvatarChoice.h"

#include <QPointer>
#include <QSize>
#include <QVariant>

class AvatarUpload;
class IconButton;
class LineEditWithEmoji;
class QLabel;
class QVBoxLayout;
class QtMaterialFlatButton;

// The group creation popup, opened from the drawer: an information page (picture, name,
// motto) and a member page hosting the shared contact picker, shown in place of each
// other. "_Create" uploads the chosen picture first and then hands the main window the new
// group (name, motto as its description, the picture's addresses, the picked members)
// through sendCreateGroupCommand, which it sends as CMD_GroupCreate. A hidden child of the
// main window for the whole run, opened with reset; GUI thread.
class CreateGroup : public AbstractPopUp
{
    Q_OBJECT
public:
    // Pages of showPage: the information page, the same re-centred, the member page.
    enum Page { InformationPage = 0, InformationPageRecentred = 1, MemberPage = 2 };

    explicit CreateGroup(QWidget *parent = nullptr);

    // Asks for the selectable contacts, empties the form, shows the information page and
    // takes the contact picker into the member page.
    void reset();
    void showPage(int page);

    // The parts the tests drive.
    LineEditWithEmoji *nameField() const { return m_name; }
    LineEditWithEmoji *mottoField() const { return m_motto; }
    IconButton *cameraButton() const { return m_camera; }
    QWidget *informationPage() const { return m_informationPage; }
    QWidget *memberPage() const { return m_memberPage; }
    QtMaterialFlatButton *nextButton() const { return m_next; }
    QtMaterialFlatButton *createButton() const { return m_create; }
    QtMaterialFlatButton *backButton() const { return m_back; }
    QtMaterialFlatButton *ignoreButton() const { return m_ignore; }
    bool isUploading() const { return !m_upload.isNull(); }

signals:
    void sendCreateGroupCommand(GroupInfoMembers ginfo);
    void command(Command command, QVariant request = QVariant());

public slots:
    void selectImage();
    void nextClicked();
    void ignorClicked();
    void backClicked();
    void createClicked();
    // The upload's end (or, without a picture, at once with empty addresses): hands on the
    // group confirmed by "_Create" and hides.
    void uploadImageFinish(QString filePath, QString id, QString fileUrl, QString thumbnailUrl);
    // Toast "_uploadingAvatarFailed"; nothing is sent and the picture stays chosen.
    void uploadError(QString filePath, int error, QString message);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildInformationPage();
    void buildMemberPage();
    void clearForm();

    int m_iconSize;
    QSize m_informationSize;
    QSize m_memberSize;
    AvatarChoice m_avatar;
    // The running upload and the group it completes.
    QPointer<AvatarUpload> m_upload;
    GroupInfoMembers m_pendingGroup;
    QWidget *m_informationPage = nullptr;
    QWidget *m_memberPage = nullptr;
    QVBoxLayout *m_pickerColumn = nullptr;
    LineEditWithEmoji *m_name = nullptr;
    IconButton *m_camera = nullptr;
    LineEditWithEmoji *m_motto = nullptr;
    QLabel *m_error = nullptr;
    QtMaterialFlatButton *m_next = nullptr;
    QtMaterialFlatButton *m_ignore = nullptr;
    QtMaterialFlatButton *m_create = nullptr;
    QtMaterialFlatButton *m_back = nullptr;
};
