#pragma once

#include "kit/DoubleStateLabel.h"

#include <QHBoxLayout>
#include <QWidget>

class IconViewer;

// The interface's own radio button: a picture that a click selects, and a label whose
// style state shows the choice. Only deselect() or code unselects it, so a group keeps
// one chosen (ButtonGroup). Owned by its parent; GUI thread.
class RadioButton : public QWidget
{
    Q_OBJECT
public:
    RadioButton(QWidget *parent, QSize iconSize);

    // Shows the state; emits nothing.
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    // Selects it as a click would.
    void select();
    void setText(const QString &text);
    QString text() const;
    void setTextFont(const QFont &font);

signals:
    void clicked();
    void toggled(bool checked);

public slots:
    void _clicked();
    void deselect();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconViewer *m_image = nullptr;
    DoubleStateLabel m_label;
    QHBoxLayout m_layout;
    bool m_checked = false;
    QSize m_iconSize;
};
