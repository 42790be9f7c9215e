#pragma once

#include <QLabel>

// A label that reports a left-button press as clicked(), in place of its own press
// handling (no text selection or link under the press). Owned by its parent; GUI thread.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    Label(const QString &text, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
