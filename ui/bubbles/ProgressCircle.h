#pragma once

#include <QColor>
#include <QPropertyAnimation>
#include <QString>
#include <QWidget>

// The round transfer control in front of every file-carrying body: a disc, an arc that grows
// clockwise with the transfer and turns while it runs, and an icon saying what a click does
// (start, stop, retry, open, play, pause, delete). Owns no transfer: its owner feeds it values
// from 0 to its maximum and reacts to the signals clicks raise. Discs and arcs are drawn once
// into the process-wide pixmap cache and shared by all controls. Owned by its body; GUI
// thread.
class ProgressCircle : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
    Q_PROPERTY(double innerRadius READ innerRadius WRITE setInnerRadius)
    Q_PROPERTY(double outerRadius READ outerRadius WRITE setOuterRadius)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(double infiniteAnimationValue READ infiniteAnimationValue WRITE setInfiniteAnimationValue)
    Q_PROPERTY(int visibleValue READ visibleValue WRITE setVisibleValue)

public:
    // What a click on an idle control asks for.
    enum TransferKind { Download = 0, Upload = 1 };
    // Which icons show, and how a click on a complete control is read.
    enum IconKind { NoIcon = 0, Play = 1, File = 2, Location = 3, PlayPause = 4, Package = 5, ThemeFile = 6, Hidden = 7 };
    Q_ENUM(IconKind)

    // The side of the control before scaling, and the time one turn of the arc takes.
    static constexpr int kBaseSide = 40;
    static constexpr int kTurnMs = 3000;
    static constexpr int kValueAnimationMs = 250;

    explicit ProgressCircle(QWidget *parent = nullptr);

    int value() const { return m_value; }
    int maximum() const { return m_maximum; }
    double innerRadius() const { return m_innerRadius; }
    double outerRadius() const { return m_outerRadius; }
    QColor color() const { return m_color; }
    double infiniteAnimationValue() const { return m_infiniteAnimationValue; }
    int visibleValue() const { return m_visibleValue; }
    // Whether the arc is turning.
    bool isTurning() const { return m_infiniteAnimation.state() == QAbstractAnimation::Running; }

    // Neither repaints: owners set them before the next value change.
    void setIconKind(const IconKind &kind) { m_iconKind = kind; }
    IconKind iconKind() const { return m_iconKind; }
    void setTransferKind(const TransferKind &kind) { m_transferKind = kind; }
    TransferKind transferKind() const { return m_transferKind; }
    // The pointing hand over the control itself.
    void setHandCursor(bool on);
    bool handCursor() const { return m_handCursor; }
    // Also draws the disc of that colour into the shared cache, when it is not there yet.
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }

    // A complete PlayPause control shows its pause icon (the owner's media plays).
    bool isPlaying() const { return m_playing; }
    // The theme's disc and arc of a body by direction: the user's own message takes the
    // other side's disc name and its own arc; read again by the owner on a theme change.
    void setColorsByDirection(bool own);

    // The value of a running transfer: done x 100 / total in whole numbers, and 1 for 0 or a
    // total of 0, so that a running transfer never looks idle.
    static int runningValue(qint64 done, qint64 total);

    // The cache key of the disc of a colour, which all controls share.
    static QString discKey(const QColor &color);
    // What a body says beside its idle control once its download was given up as stalled
    // (its server brought too little for too long); a click tries again.
    static QString stalledText();

signals:
    void valueChanged(int value);
    void maximumChanged(int maximum);
    void startDownload();
    void cancel();
    void retryUpload();
    void open();
    void pause();

public slots:
    // What a left click on the control does; also for a labelled control beside it that
    // stands for the same action.
    void click();
    void instantResetValue() { setInstantValue(0); }
    // No animation, no signal; one under way ends, and at 0 or 100 the arc stops turning.
    void setInstantValue(int value);
    void setInstantValueAndStartAnimation(int value);
    // Animated; a negative value counts as 0, the current value does nothing.
    void setValue(int value);
    void setMaximum(int maximum);
    void setInnerRadius(double innerRadius);
    void setOuterRadius(double outerRadius);
    void setColor(const QColor &color);
    void setPause();
    void setPlay();
    // Asks the icon creator for every icon in the current theme colour.
    void createAndCache();

private slots:
    void setInfiniteAnimationValue(double value);
    void setVisibleValue(int value);
    void mValueAnimationFinished();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startRotation();
    void stopTurningAtTheEnds();
    QPixmap disc(qreal ratio) const;
    QPixmap arc(qreal ratio) const;
    // The icon of the current state, or an empty path for none.
    QString iconPath(QSize *baseSize) const;
    void drawIcon(QPainter &painter, const QString &path, const QSize &baseSize, qreal ratio) const;

    int m_value = 0;
    int m_maximum = 100;
    double m_innerRadius = 0.7;
    double m_outerRadius = 0.8;
    QColor m_color = Qt::white;
    QColor m_backgroundColor;
    TransferKind m_transferKind = Download;
    IconKind m_iconKind = File;
    bool m_playing = false;
    bool m_handCursor = true;
    int m_visibleValue = 0;
    QPropertyAnimation m_valueAnimation;
    QPropertyAnimation m_infiniteAnimation;
    double m_infiniteAnimationValue = 0;
};
