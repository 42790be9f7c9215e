#pragma once

#include "kit/material/QtMaterialIconButton.h"

#include <QRect>

// The composer's send / hold-to-record button: while held it reports whether the pointer is
// still inside the area where a release sends the recording, and it announces every release
// before handling it. Owned by the composer bar; GUI thread.
class SendRecordButton : public QtMaterialIconButton
{
    Q_OBJECT
public:
    // How far beyond the button's outer edge and top the valid area reaches.
    static constexpr int kValidAreaSlack = 3;

    explicit SendRecordButton(QWidget *parent);

    // Whether a pointer at `position`, relative to the button, is inside the valid area: a
    // band as large as the valid rectangle that starts just beyond the button's outer edge
    // and runs towards the composer's other end, by the interface's writing direction.
    bool isInValidArea(const QPoint &position) const;

signals:
    void AreaIsValid(bool send);
    // Emitted first on every release, inside the valid area or not.
    void releaseoutSide();

public slots:
    void setValidRec(const QRect &rec);

protected:
    // A pointer over the button may be about to hold it: the media libraries a recording
    // needs start loading then, so that it loses none of its first words.
    void enterEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QRect m_validRect;
};
