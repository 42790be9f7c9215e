#pragma once

#include <QObject>

class QComboBox;

// Draws a combo box that shows a path, such as the file dialog's folder chooser, with its text
// laid out left to right in either language: Qt lays out a widget's text in the application's
// direction whatever the widget's, and a right-to-left line draws "/tmp/a" as "tmp/a/". Only
// the drawing changes, never the combo's texts. Owned by its combo; GUI thread.
class PathComboPainter : public QObject
{
    Q_OBJECT
public:
    // Turns `combo` left to right and draws it from now on; the combo owns what it installs.
    static void install(QComboBox *combo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit PathComboPainter(QComboBox *combo);

    static void paint(QComboBox *combo);
};
