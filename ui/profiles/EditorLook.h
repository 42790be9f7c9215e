#pragma once

#include <QFont>
#include <QString>

class AvatarChoice;
class IconButton;
class LineEditWithEmoji;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPixmap;
class QWidget;
class QtMaterialCheckBox;
class QtMaterialFlatButton;
class WaitingSpinnerWidget;

// What the group and channel create and edit popups share in their look: the title font,
// the action buttons, the camera button with its icon or the chosen picture, the inputs,
// the reply-allowed box and labels that show every text as plain text. GUI thread.
namespace EditorLook {

// The scaled 25-pixel interface font, bold (weight 75).
QFont titleFont();
// A label in the given style class; its text, and every later one, as plain text.
QLabel *plainLabel(const QString &text, const char *styleClass, QWidget *parent);
// A flat button of role "primary" with overlay style 1 and the popups' margins.
QtMaterialFlatButton *actionButton(const QString &text, QWidget *parent);
// A one-line input in the input font, no taller than a line of it.
void styleInput(LineEditWithEmoji *input);
// The camera button, twice iconSide square, showing the camera icon.
IconButton *cameraButton(int iconSide, QWidget *parent);
// The camera icon at iconSide, hover off: no picture chosen.
void showCameraIcon(IconButton *button, int iconSide);
// A picture at twice iconSide keeping its aspect, with the camera drawn over it on hover.
void showPicture(IconButton *button, const QPixmap &picture, int iconSide);
// The button row at the foot of a page: a stretch, the way back, the action; margins
// `margins` on every side (scaled by the caller) and spacing scale(10).
QHBoxLayout *buttonRow(QWidget *back, QWidget *action, int margins);
// The row of the camera button (top-aligned), a scale(18) gap and the given column.
QHBoxLayout *pictureRow(IconButton *camera, QBoxLayout *column);
// The look of the spinner an editor turns while it waits for the service's answer:
// 12 lines of 10 by 5 around a radius of 10, one turn a second, in RGB 81, 4, 71.
void styleAnswerSpinner(WaitingSpinnerWidget *spinner);
// The reply-allowed box: its icon size and its label on the interface language's side.
void styleCheckBox(QtMaterialCheckBox *box);

} // namespace EditorLook
