#pragma once

#include "model/entity/LastSeen.h"
#include "kit/PopUpWarning.h"
#include "model/command/Command.h"
#include "model/entity/Contact.h"
#include "profiles/ProfilePage.h"

#include <QDateTime>
#include <QVariant>

#include <functional>

class AvatarViewer;
class ConversationMuteStatusUpdate;
class FlatTextArea;
class QLabel;
class QtMaterialCheckBox;
class QtMaterialFlatButton;

// The profile page of one user: avatar, name, last seen, phone, public id and motto, with
// send message, edit, notifications, block or unblock and remove. Every text that comes
// from outside is shown as plain text. One instance for the run, owned by the profiles
// controller, which fills it and routes the answers about the shown user to it; answers
// for anybody else are ignored. GUI thread.
class ContactProfile : public ProfilePage
{
    Q_OBJECT
public:
    // The applicator of the remove-contact question.
    static const QString kRemoveContactApplicator;

    // How the page reaches the widgets of other areas; the window installs them. Without
    // them the edit button does nothing.
    struct Hooks {
        // Makes the contacts list's editor as a child of the page; edited must run with the
        // contact each time the user saves it.
        std::function<AbstractPopUp *(QWidget *page, std::function<void(const Contact &)> edited)>
            createEditor;
        std::function<void(AbstractPopUp *editor, const Contact &contact)> fillEditor;
    };

    explicit ContactProfile(QWidget *parent = nullptr);

    static void setHooks(const Hooks &hooks);

    void setContact(const Contact &contact);
    // Answers of add, edit and contact-changed.
    void updateContact(const Contact &contact);
    void setLastSeenTime(const QString &userId, const QDateTime &time,
                         LastSeen::Presence presence = LastSeen::Presence::Unknown);
    void setMuteStatus(const ConversationMuteStatusUpdate &update);

    Contact contact() const { return m_contact; }

    // The rows, for the controller and the tests.
    FlatTextArea *nameArea() const { return m_name; }
    QLabel *lastSeenLabel() const { return m_lastSeen; }
    QLabel *phoneLabel() const { return m_phone; }
    QLabel *phoneTitle() const { return m_phoneTitle; }
    QLabel *userIdLabel() const { return m_userId; }
    FlatTextArea *mottoArea() const { return m_motto; }
    QtMaterialCheckBox *notificationsBox() const { return m_mute; }
    QtMaterialFlatButton *sendMessageButton() const { return m_sendMessage; }
    QtMaterialFlatButton *blockButton() const { return m_block; }
    QtMaterialFlatButton *removeContactButton() const { return m_removeContact; }
    QtMaterialFlatButton *reportAbuseButton() const { return m_reportAbuse; }
    QtMaterialFlatButton *deleteHistoryButton() const { return m_deleteHistory; }
    QtMaterialFlatButton *editButton() const { return m_edit; }
    AvatarViewer *avatar() const { return m_avatar; }

signals:
    void startMessaging(Contact c);
    void command(Command cm, QVariant var);

public slots:
    void sendMessagePressed();
    void deleteContactPressed();
    void deleteContactListPressed();
    void editContactPressed();
    void contactEdited(Contact contact);
    void avatarClicked();
    void muteClicked();
    void blockUserPressed();
    void removeContactClicked();

private slots:
    void warningPopupResponse(PopUpWarning::response res, QString applicator);

protected:
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void askWarning(const char *textKey, const QString &applicator);
    // The motto as tall as its lines at the width its row gives it.
    void fitMotto();
    void requestLastSeen();
    void setBlockText();

    Contact m_contact;
    QDateTime m_lastSeenTime;
    // Whether the shown user's last seen was already asked again after an answer without a
    // time: a server that hides last seen answers every request so.
    bool m_lastSeenRetried = false;
    QWidget *m_holder;
    AvatarViewer *m_avatar;
    FlatTextArea *m_name;
    QLabel *m_lastSeen;
    QLabel *m_phoneTitle;
    QLabel *m_phone;
    QLabel *m_userIdTitle;
    QLabel *m_userId;
    QLabel *m_mottoTitle;
    FlatTextArea *m_motto;
    QLabel *m_mediaTitle;
    QtMaterialFlatButton *m_sendMessage;
    QtMaterialCheckBox *m_mute;
    QtMaterialFlatButton *m_block;
    QtMaterialFlatButton *m_removeContact;
    QtMaterialFlatButton *m_deleteHistory;
    QtMaterialFlatButton *m_deleteContactList;
    QtMaterialFlatButton *m_deleteContact;
    QtMaterialFlatButton *m_pictures;
    QtMaterialFlatButton *m_voices;
    QtMaterialFlatButton *m_links;
    QtMaterialFlatButton *m_reportAbuse;
    QtMaterialFlatButton *m_edit;
    AbstractPopUp *m_editor = nullptr;
};
