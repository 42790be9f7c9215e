#pragma once

#include <QString>

class QWidget;

// A widget whose look the style sheet switches through its dynamic property "state". An
// interface mixed into kit widgets; GUI thread.
class MultiState
{
public:
    virtual ~MultiState() = default;
    virtual void setState(const QString &state) = 0;
    virtual QString state() const = 0;

protected:
    // What every implementation does: sets the property and has the style sheet apply it
    // at once (unpolish, polish, repaint), or at the widget's first polish when it has had
    // none yet; read back as text, empty while never set.
    static void applyState(QWidget *widget, const QString &state);
    static QString readState(const QWidget *widget);
};
