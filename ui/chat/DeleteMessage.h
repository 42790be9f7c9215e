#pragma once

#include "model/message/MessageHash.h"
#include "shell/AbstractPopUp.h"

#include <QSet>

class QLabel;
class QtMaterialFlatButton;

// The confirmation asked before messages are deleted: the question, a delete and a cancel
// button; the answer goes back with the messages it was about. For now without the
// delete-for-the-partner option, which grows with the chat window's deletion. One
// process-wide instance, made hidden and without parent on first use; GUI thread.
class DeleteMessage : public AbstractPopUp
{
    Q_OBJECT
public:
    enum DeleteResponse { Delete = 0, Cancel = 1 };
    Q_ENUM(DeleteResponse)

    static DeleteMessage *instance();

    // Asks about the messages over the main window; a click beside the popup closes it
    // without an answer.
    void showDeletePopup(bool offerForAll, const QSet<Message> &messages);
    QString question() const;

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

    QSet<Message> m_messages;
    QLabel *m_text;
    QtMaterialFlatButton *m_cancelButton;
    QtMaterialFlatButton *m_deleteButton;
};

Q_DECLARE_METATYPE(DeleteMessage::DeleteResponse)
