#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

// A text-button stub: it keeps a text, a normal and a black colour and a size and follows
// the mouse, but paints nothing of its own and never emits `onClick`. No screen creates
// it. GUI thread.
class TextButton : public QWidget
{
    Q_OBJECT

public:
    explicit TextButton(const QString &text = QString(), QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    QColor normalColor() const { return m_normalColor; }
    void setNormalColor(const QColor &color) { m_normalColor = color; }
    QColor blackColor() const { return m_blackColor; }
    void setBlackColor(const QColor &color) { m_blackColor = color; }
    QSize buttonSize() const { return m_size; }
    void setButtonSize(const QSize &size) { m_size = size; }

signals:
    void onClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_text;
    QColor m_normalColor;
    QColor m_blackColor = Qt::black;
    QSize m_size;
};
