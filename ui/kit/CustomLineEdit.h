#pragma once

#include "kit/LineEditHint.h"
#include "kit/MultiState.h"

#include <QLineEdit>

// A one-line input that shows its hint as its own text (state "Normal") until the user
// types (state "Changed"); stringChanged carries the typed text, empty while the hint shows.
// Owned by its parent widget; GUI thread.
class CustomLineEdit : public QLineEdit, public MultiState
{
    Q_OBJECT
public:
    static const QString kNormal;
    static const QString kChanged;
    static const QString kError;

    CustomLineEdit(const QString &hint, QWidget *parent);

    // The echo mode of typed text; the hint always shows in clear.
    void setTextEchoMode(QLineEdit::EchoMode mode);
    bool isEmpty() const { return m_hint.isEmpty(text()); }
    void clearText();

    void setState(const QString &state) override;
    QString state() const override;

signals:
    void stringChanged(const QString &str);

public slots:
    void onTextChanged(const QString &text);
    void onCursorPositionChanged(int oldPos, int newPos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLineEdit::EchoMode m_typedEchoMode = QLineEdit::Normal;
    LineEditHint m_hint;
};
