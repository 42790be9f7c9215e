#pragma once

#include <QString>
#include <QWidget>

class AvatarViewer;
class ElidedLabel;
class QVBoxLayout;
class QtMaterialHoverStateMachine;
class QtMaterialRippleOverlay;
class WaitingSpinnerWidget;

// A channel tile of the market: the channel's round picture over its name and a second
// line, with a hover background and a press ripple; a click runs the tile's market action.
// Owned by the board or category page it is added to; GUI thread.
class ChannelSuggestionWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHoverMs = 150;

    explicit ChannelSuggestionWidget(QWidget *parent = nullptr);

    void showLoadingSign();
    void setAction(QString action, QString actionData);
    // The address is also the id the generated channel picture is drawn for, which shows
    // until the picture is downloaded; without an address the sign stops at once.
    void setAvatarUrl(QString url);
    // Shown simplified: trimmed, inner runs of white space as one blank.
    void setTitle(QString text);
    // Shown as it stands.
    void setSubtitle(QString text);

    WaitingSpinnerWidget *loadingSign() const { return m_loadingSign; }
    AvatarViewer *avatar() const { return m_avatar; }
    ElidedLabel *titleLabel() const { return m_title; }
    ElidedLabel *subtitleLabel() const { return m_subtitle; }
    QtMaterialHoverStateMachine *hoverMachine() const { return m_hoverMachine; }
    QtMaterialRippleOverlay *rippleOverlay() const { return m_rippleOverlay; }

public slots:
    void hideLoadingSign();
    void updateLoadingSignColor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    ElidedLabel *makeLine(bool bold, const QString &objectName);

    QVBoxLayout *m_layout;
    AvatarViewer *m_avatar;
    WaitingSpinnerWidget *m_loadingSign;
    ElidedLabel *m_title;
    ElidedLabel *m_subtitle;
    QString m_action;
    QString m_actionData;
    QtMaterialHoverStateMachine *m_hoverMachine;
    QtMaterialRippleOverlay *m_rippleOverlay;
};
