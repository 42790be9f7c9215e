#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

// The small translucent tag a media body lays over the top-left corner of its picture: one
// line of white text on a dark rounded rectangle, drawn from the widget's corner whatever
// its size; hidden while its text is empty. Takes no mouse input. Owned by its body; GUI
// thread.
class TransparentFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TransparentFrame(QWidget *parent = nullptr);

    // An empty text hides the tag, any other shows it.
    void setText(const QString &text);
    QString text() const { return m_text; }
    QFont font() const { return m_font; }
    // Neither repaints.
    void setFont(const QFont &font) { m_font = font; }
    void setPointSize(int pointSize) { m_font.setPointSize(pointSize); }

    // The painted tag's size for the current text and font.
    QSize tagSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
};
