#pragma once

#include "composer/CustomTextEdit.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

// The caption of a file about to be sent: the word "Caption" over a field that grows with its
// text up to three lines. The send-files dialog has one for a single listed file, and each of
// its picture and video pages one of its own. Owned by its parent; GUI thread.
class CaptionBox : public QFrame
{
    Q_OBJECT
public:
    explicit CaptionBox(QWidget *parent);

    // Empty when the field holds only white space, else the text as typed.
    QString caption() const { return m_field.getMessage(); }
    // Empties the field and gives it back its one-line height.
    void clear();
    CustomTextEdit *field() { return &m_field; }

signals:
    // The user's send key in the field.
    void sendMessage();
    void escapePressed();

private:
    QVBoxLayout m_layout;
    QLabel m_label;
    CustomTextEdit m_field;
};
