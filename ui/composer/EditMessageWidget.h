#pragma once

#include "composer/ComposerTopBar.h"
#include "model/message/Message.h"

class FlatTextArea;
class QLabel;

// The bar over the composer while the user edits one of their own messages: the words "Edit
// message" over the old text on one line. It keeps its last message until the next one; the
// chat window shows and hides it. GUI thread.
class EditMessageWidget : public ComposerTopBar
{
    Q_OBJECT
public:
    explicit EditMessageWidget(QWidget *parent = nullptr);

    void setMessage(const Message &message);
    Message message() const { return m_message; }
    // The old text as it shows.
    QString shownText() const;

signals:
    void closed();

private:
    QLabel *m_title;
    FlatTextArea *m_text;
    Message m_message;
};
