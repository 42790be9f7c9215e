#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class AvatarViewer;
class ElidedLabel;
class QVBoxLayout;
class QtMaterialHoverStateMachine;
class QtMaterialRippleOverlay;
class WaitingSpinnerWidget;

// A channel tile of the market: the channel's round picture over its name and a second
// line, with a hover background and a press ripple; a click runs the tile's market action.
// A market page holds hundreds of tiles, so the loading sign is made only when a shown tile
// still waits for its picture (or when asked for), and the ripple layer on the first press.
// Setting what a tile already shows changes nothing, so a refreshed board costs little.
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
    // until the picture is downloaded; without an address the sign stops at once. The
    // address shown already keeps its picture, and only a failed download is tried again.
    void setAvatarUrl(QString url);
    // Shown simplified: trimmed, inner runs of white space as one blank.
    void setTitle(QString text);
    // Shown as it stands.
    void setSubtitle(QString text);

    // Made on the first call, turning while the tile waits for its picture.
    WaitingSpinnerWidget *loadingSign();
    bool isLoadingSignTurning() const { return m_signTurning; }
    AvatarViewer *avatar() const { return m_avatar; }
    ElidedLabel *titleLabel() const { return m_title; }
    ElidedLabel *subtitleLabel() const { return m_subtitle; }
    QtMaterialHoverStateMachine *hoverMachine() const { return m_hoverMachine; }
    // Made on the first call.
    QtMaterialRippleOverlay *rippleOverlay();

public slots:
    void hideLoadingSign();
    void updateLoadingSignColor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What the picture download came to.
    enum class PictureState { Waiting, Arrived, Failed };

    ElidedLabel *makeLine(bool bold, const QString &objectName);
    void pictureSettled(PictureState state);

    QVBoxLayout *m_layout;
    AvatarViewer *m_avatar;
    WaitingSpinnerWidget *m_loadingSign = nullptr;
    bool m_signTurning = false;
    ElidedLabel *m_title;
    ElidedLabel *m_subtitle;
    QString m_action;
    QString m_actionData;
    // None until the first address is set.
    std::optional<QString> m_avatarUrl;
    PictureState m_pictureState = PictureState::Waiting;
    QtMaterialHoverStateMachine *m_hoverMachine;
    QtMaterialRippleOverlay *m_rippleOverlay = nullptr;
};
