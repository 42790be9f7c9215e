#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QWidget>

class IconViewer;
class QtMaterialHoverStateMachine;
class QtMaterialRippleOverlay;

// One row of the drawer and of other row lists: an icon and a text that ripples on a press
// and reports a release inside it with its id; also a title, a separator or an empty row.
// Owned by its list; GUI thread.
class MenuItem : public QWidget
{
    Q_OBJECT
public:
    enum Type { EmptyRow = 0, SeparatorRow = 1, TitleRow = 2, NormalRow = 3 };

    // A normal row with its icon.
    MenuItem(const QString &text, const QString &iconPath, const QString &id, QWidget *parent = nullptr);
    // A title row.
    MenuItem(const QString &text, QWidget *parent = nullptr);
    // A separator line, or with false an empty row.
    MenuItem(bool withLine, QWidget *parent = nullptr);
    // A string literal would otherwise pick the bool form and make a separator of a title.
    MenuItem(const char *text, QWidget *parent = nullptr) = delete;

    void setText(const QString &text);
    QString text() const { return m_label.text(); }
    QString id() const { return m_id; }
    int type() const { return m_type; }
    QtMaterialHoverStateMachine *hoverMachine() const { return m_hoverMachine; }
    QtMaterialRippleOverlay *rippleOverlay() const { return m_rippleOverlay; }

    // The hover fade.
    static constexpr int kHoverDuration = 150;

signals:
    void menuClicked(QString id, QMouseEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupLabel(const QString &text);

    QtMaterialHoverStateMachine *m_hoverMachine = nullptr;
    int m_type = EmptyRow;
    QString m_id;
    IconViewer *m_icon = nullptr;
    QLabel m_label;
    QFrame m_line;
    QtMaterialRippleOverlay *m_rippleOverlay = nullptr;
};
