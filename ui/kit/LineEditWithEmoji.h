#pragma once

#include "kit/FlatTextArea.h"
#include "kit/LineEditHint.h"
#include "kit/MultiState.h"

// A one-paragraph editable input that shows emoji as pictures and its hint as its own text
// (state "Normal") until the user types (state "Changed"); stringChanged carries the typed
// text with emoji as characters, empty while the hint shows. Owned by its parent widget; GUI
// thread.
class LineEditWithEmoji : public FlatTextArea, public MultiState
{
    Q_OBJECT
public:
    LineEditWithEmoji(const QString &hint, QWidget *parent);

    bool isEmpty() const;
    void clearText();

    void setState(const QString &state) override;
    QString state() const override;

signals:
    void stringChanged(const QString &str);

public slots:
    void onTextChanged(const QString &text);
    void onCursorPositionChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Pasted line breaks become spaces, so a paste never empties the one paragraph.
    void insertFromMimeData(const QMimeData *source) override;

private:
    void moveCaret(QTextCursor::MoveOperation where);

    LineEditHint m_hint;
};
