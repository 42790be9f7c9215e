#pragma once

#include <QLabel>
#include <QString>

// A label showing one of two pictures and flipping between them on a left click, which it
// reports with the new state (the message widgets' like button). The pictures live in the
// process-wide pixmap cache under their keys, scaled once, so buttons with the same keys
// share them. Owned by its parent; GUI thread.
class DoubleStateButton : public QLabel
{
    Q_OBJECT
public:
    explicit DoubleStateButton(QWidget *parent = nullptr);

    // Caches both pictures at size (unless their keys already hold one) and fixes the
    // button to that size; shows nothing until setState.
    void setImages(const QString &checkedKey, const QString &checkedPath, const QString &uncheckedKey,
                   const QString &uncheckedPath, QSize size);
    // Shows the state's picture; emits nothing.
    void setState(bool state);
    bool state() const { return m_state; }

signals:
    void clicked(bool checked);

public slots:
    // Kept for the owners that connect their animations' end here; nothing is left to do.
    void animationFinished();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_state = false;
    QString m_checkedKey;
    QString m_uncheckedKey;
    QString m_checkedPath;
    QString m_uncheckedPath;
};
