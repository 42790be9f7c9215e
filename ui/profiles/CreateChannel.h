#pragma once

#include "kit/AbstractPopUp.h"
#include "model/command/Command.h"
#include "model/entity/ChannelCreateRequest.h"
#include "profiles/AvatarChoice.h"

#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QVariant>

class AvatarUpload;
class ChannelIdAvailability;
class CustomLineEdit;
class IconButton;
class LineEditWithEmoji;
class QLabel;
class QVBoxLayout;
class QtMaterialCheckBox;
class QtMaterialFlatButton;
class SlidingStackedWidget;
class WaitingSpinnerWidget;

// The channel creation popup, opened from the drawer: an information page (picture, name,
// description, channel id checked as it is typed, reply-allowed option) and a member page
// hosting the shared contact picker for the first followers. "_Create" uploads the chosen
// picture first and then sends one CMD_ChannelCreate with what the user confirmed; the
// core's answer selects the new channel in the list, not here. A hidden child of the main
// window for the whole run, which opens it with reset and hands it the id answers; GUI
// thread.
class CreateChannel : public AbstractPopUp
{
    Q_OBJECT
public:
    // Pages of showPage: the information page, the same re-centred, the member page.
    enum Page { InformationPage = 0, InformationPageRecentred = 1, MemberPage = 2 };
    static constexpr int kIdCheckDelayMs = 500;

    explicit CreateChannel(QWidget *parent = nullptr);

    // Asks for the selectable contacts, empties the form, shows the information page and
    // takes the contact picker into the member page.
    void reset();
    // The id check's answer; one for an id no longer in the field is ignored.
    void setIdAvailability(const ChannelIdAvailability &availability);
    void showPage(int page);

    // The error line under the id, and the parts the tests drive.
    QString idError() const;
    LineEditWithEmoji *nameField() const { return m_name; }
    LineEditWithEmoji *descriptionField() const { return m_description; }
    CustomLineEdit *idField() const { return m_id; }
    QtMaterialCheckBox *replyAllowedBox() const { return m_replyAllowed; }
    IconButton *cameraButton() const { return m_camera; }
    WaitingSpinnerWidget *spinner() const { return m_spinner; }
    const QTimer *idTimer() const { return &m_idTimer; }
    SlidingStackedWidget *pages() const { return m_stack; }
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
    void iDTextChanged(QString text);
    void toLowerCase(QString text);
    void checkIDAvailability();
    void nextClicked();
    void ignorClicked();
    void CancelClicked();
    void backClicked();
    void createClicked();
    // The upload's end (or, without a picture, at once with empty addresses): sends the
    // request confirmed by "_Create" and hides.
    void UploadImageFinish(QString filePath, QString fileId, QString fileURL, QString thumbnailURL);
    // Toast "_uploadingAvatarFailed"; nothing is sent and the picture stays chosen.
    void UploadError(QString filePath, int ErrorCode, QString ErrorMessage);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildInformationPage();
    QWidget *buildMemberPage();
    void clearForm();
    // The request of what the form holds now, without the picture's addresses.
    ChannelCreateRequest buildCreateRequest() const;
    void sendCreateRequest(const ChannelCreateRequest &request);

    int m_iconSize;
    QSize m_informationSize;
    QSize m_memberSize;
    QTimer m_idTimer;
    AvatarChoice m_avatar;
    // The running upload and the request it completes.
    QPointer<AvatarUpload> m_upload;
    ChannelCreateRequest m_pendingRequest;
    bool m_idAccepted = false;
    QWidget *m_informationPage = nullptr;
    QWidget *m_memberPage = nullptr;
    QVBoxLayout *m_memberLayout = nullptr;
    LineEditWithEmoji *m_name = nullptr;
    IconButton *m_camera = nullptr;
    LineEditWithEmoji *m_description = nullptr;
    CustomLineEdit *m_id = nullptr;
    QLabel *m_error = nullptr;
    WaitingSpinnerWidget *m_spinner = nullptr;
    QtMaterialCheckBox *m_replyAllowed = nullptr;
    QtMaterialFlatButton *m_next = nullptr;
    QtMaterialFlatButton *m_ignore = nullptr;
    QtMaterialFlatButton *m_create = nullptr;
    QtMaterialFlatButton *m_back = nullptr;
    SlidingStackedWidget *m_stack = nullptr;
};
