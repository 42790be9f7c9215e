#pragma once

#include "kit/material/QtMaterialIconButton.h"

// The icon button of a conversation-list tab: under the icon an underline and at its upper
// right a round badge with the tab's unread count ("99+" from 100), in the primary colour
// when selected and gray otherwise. Its plain form (the menu button) has neither and may
// show a small dot instead. GUI thread.
class IconButtonUnreadCount : public QtMaterialIconButton
{
    Q_OBJECT
public:
    explicit IconButtonUnreadCount(QWidget *parent = nullptr);
    IconButtonUnreadCount(const QSize &iconSize, const QString &iconPath, QWidget *parent = nullptr);

    void setUnreadCount(int count);
    int unreadCount() const { return m_unreadCount; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setShowUpdateDot(bool show);
    // The plain form: no underline, no badge, the icon size as size hint. Set once after
    // construction; it repaints nothing.
    void setHideBadge(bool hide);

    // The badge text of a count.
    static QString badgeText(int count);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void resetBadgeState();
    // The size the icon is drawn at: its pixmap's pixels over the device pixel ratio.
    QSize logicalIconSize() const;
    void paintUpdateDot(QPainter &painter, const QSize &icon);
    void paintTabMarks(QPainter &painter, const QSize &icon);

    bool m_hideBadge = false;
    int m_unreadCount = 0;
    bool m_selected = false;
    bool m_showUpdateDot = false;
};
