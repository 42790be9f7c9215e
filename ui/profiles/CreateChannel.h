#pragma once

#include "model/entity/ChannelCreateRequest.h"
#include "profiles/CreationForm.h"

#include <QTimer>

class ChannelIdAvailability;
class CustomLineEdit;
class QtMaterialCheckBox;
class SlidingStackedWidget;
class WaitingSpinnerWidget;

// The channel creation popup, opened from the drawer: an information page (picture, name,
// description, channel id checked as it is typed, reply-allowed option) and a member page
// hosting the shared contact picker for the first followers. "_Create" uploads the chosen
// picture first and then sends one CMD_ChannelCreate with what the user confirmed; the
// core's answer selects the new channel in the list, not here. A hidden child of the main
// window for the whole run, which opens it with reset and hands it the id answers; GUI
// thread.
class CreateChannel : public CreationForm
{
    Q_OBJECT
public:
    static constexpr int kIdCheckDelayMs = 500;

    explicit CreateChannel(QWidget *parent = nullptr);

    // The id check's answer; one for an id no longer in the field is ignored.
    void setIdAvailability(const ChannelIdAvailability &availability);
    void showPage(int page) override;

    // The error line under the id, and the parts the tests drive.
    QString idError() const;
    LineEditWithEmoji *descriptionField() const { return m_description; }
    CustomLineEdit *idField() const { return m_id; }
    QtMaterialCheckBox *replyAllowedBox() const { return m_replyAllowed; }
    WaitingSpinnerWidget *spinner() const { return m_spinner; }
    const QTimer *idTimer() const { return &m_idTimer; }
    SlidingStackedWidget *pages() const { return m_stack; }

public slots:
    void iDTextChanged(QString text);
    void toLowerCase(QString text);
    void checkIDAvailability();
    void nextClicked();
    void CancelClicked();

protected:
    void clearForm() override;
    void keepRequest() override;
    void sendKeptRequest(const QString &fileUrl, const QString &thumbnailUrl) override;
    void dropKeptRequest() override;

private:
    QWidget *buildInformationPage();
    // The request of what the form holds now, without the picture's addresses.
    ChannelCreateRequest buildCreateRequest() const;

    QTimer m_idTimer;
    // The request "_Create" confirmed, while its picture uploads.
    ChannelCreateRequest m_pendingRequest;
    bool m_idAccepted = false;
    CustomLineEdit *m_id = nullptr;
    WaitingSpinnerWidget *m_spinner = nullptr;
    QtMaterialCheckBox *m_replyAllowed = nullptr;
    SlidingStackedWidget *m_stack = nullptr;
};
