#pragma once

#include "kit/AbstractPopUp.h"
#include "model/message/MessageHash.h"

#include <QSet>

class QLabel;
class QtMaterialCheckBox;
class QtMaterialFlatButton;

// The confirmation asked before messages are deleted: the question, the option of deleting
// them for the other side too, a delete and a cancel button; the answer goes back with the
// messages it was about. The chat window shown prepares the option's text for its kind of
// conversation. One process-wide instance, made hidden and without parent on first use; GUI
// thread.
class DeleteMessage : public AbstractPopUp
{
    Q_OBJECT
public:
    enum DeleteResponse { Delete = 0, Cancel = 1 };
    Q_ENUM(DeleteResponse)

    static DeleteMessage *instance();

    // Asks about the messages over the main window, offering (ticked) to delete them for
    // the other side too when `offerForAll`; a click beside the popup closes it without an
    // answer.
    void showDeletePopup(bool offerForAll, const QSet<Message> &messages);
    // The option's text: "Delete for" the partner's name, or for all of a group.
    void setDeleteForName(const QString &name);
    void setDeleteForAll();
    void hideDeleteOption();
    QString question() const;
    QtMaterialCheckBox *deleteOption() const { return m_option; }
    QtMaterialFlatButton *deleteButton() const { return m_deleteButton; }
    QtMaterialFlatButton *cancelButton() const { return m_cancelButton; }

signals:
    void deleteMsgResponse(QSet<Message> toBeDeletedMessages, DeleteMessage::DeleteResponse rsp,
                           bool deleteInReceiver);

public slots:
    void deleteClicked();
    // Hides the popup and answers Cancel; the main window also dismisses a pending
    // confirmation through it when the user opens a notification.
    void cancelClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DeleteMessage();
    void showOption(const QString &text);

    QSet<Message> m_messages;
    QLabel *m_text;
    QtMaterialCheckBox *m_option;
    QtMaterialFlatButton *m_cancelButton;
    QtMaterialFlatButton *m_deleteButton;
};

Q_DECLARE_METATYPE(DeleteMessage::DeleteResponse)
