#pragma once

#include "kit/CustomScrollArea.h"

#include <QHash>
#include <QString>

class QHBoxLayout;
class StickerGroupButton;

// The picker's row of package buttons under the sticker grids; it scrolls sideways with the
// wheel. Owned by the sticker panel; GUI thread.
class StickerGroupSelectorWidget : public CustomScrollArea
{
    Q_OBJECT
public:
    explicit StickerGroupSelectorWidget(QWidget *parent);

    // A square button as high as the row (less 4), appended at the row's end; a second
    // button for the same id takes the first one's place in the table.
    void addButton(const QString &packageId, const QString &thumbnailPath);
    void removeButton(const QString &packageId);
    StickerGroupButton *button(const QString &packageId) const { return m_buttons.value(packageId); }

signals:
    void packageButtonClicked(QString id);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
    QHBoxLayout *m_layout;
    QHash<QString, StickerGroupButton *> m_buttons;
};
