#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QWidget>

class IconViewer;

// The row the interface's own check box and toggle button share: a picture showing one of
// two images, which a click flips and reports, and an optional label. A change by code is
// silent. Owned by its parent; GUI thread.
class ImageChoice : public QWidget
{
    Q_OBJECT
public:
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    void setText(const QString &text);
    void setTextFont(const QFont &font);

signals:
    void selected();
    void unselected();
    void stateChanged(bool state);

protected:
    // Without a label the row holds the picture alone and the text is never shown.
    ImageChoice(const char *checkedImage, const char *uncheckedImage, QSize iconSize, bool withLabel,
                QWidget *parent);

    // A user's click on the picture: the state flips and is reported.
    void flip();
    IconViewer *image() const { return m_image; }
    QLabel &label() { return m_label; }
    void paintEvent(QPaintEvent *event) override;

private:
    const QString m_checkedImage;
    const QString m_uncheckedImage;
    QSize m_iconSize;
    QLabel m_label;
    IconViewer *m_image = nullptr;
    bool m_checked = false;
    QHBoxLayout m_layout;
};
