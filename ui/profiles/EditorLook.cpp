/*
 * Builds and styles the widgets the editor popups have in common, so that sizes, fonts and colours
 * are set in one place. The functions keep no state; the makers return widgets owned by the given
 * parent, and the style functions change a widget the caller already has. The camera button has
 * two looks, the plain icon and a picture with hover, and showCameraIcon and showPicture switch
 * between them.
 */
#include "profiles/EditorLook.h"

#include "kit/Fonts.h"
#include "kit/GlobalSizes.h"
#include "kit/IconButton.h"
#include "kit/LanguageManager.h"
#include "kit/LineEditWithEmoji.h"
#include "kit/UiScale.h"
#include "kit/WaitingSpinnerWidget.h"
#include "kit/material/QtMaterialCheckBox.h"
#include "kit/material/QtMaterialFlatButton.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

const char kCameraIcon[] = ":/Images/ic_camera.png";
constexpr int kTitleFontSize = 25;
constexpr int kPrimaryRole = 1;
constexpr int kOverlayStyle = 1;
constexpr int kCheckIconSize = 20;

QPixmap cameraIcon(int side)
{
    return QPixmap(QLatin1String(kCameraIcon)).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

namespace EditorLook {

QFont titleFont()
{
    QFont font = Fonts::getFont(scale(kTitleFontSize), false);
    font.setWeight(QFont::Bold);
    return font;
}

QLabel *plainLabel(const QString &text, const char *styleClass, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // QLabel guesses the format by default, so a text that looks like HTML would be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    // The class travels as the object name, which style sheets select on; null leaves the name
    // unset.
    if (styleClass)
        label->setObjectName(QLatin1String(styleClass));
    label->setText(text);
    return label;
}

QtMaterialFlatButton *actionButton(const QString &text, QWidget *parent)
{
    auto *button = new QtMaterialFlatButton(text, kPrimaryRole, parent);
    button->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    button->setOverlayStyle(kOverlayStyle);
    button->setContentsMargins(scale(10), scale(5), scale(10), scale(5));
    return button;
}

void styleInput(LineEditWithEmoji *input)
{
    input->setFont(Fonts::getFont(NORMAL_FONT_SIZE, false));
    input->setMaximumHeight(NORMAL_FONT_SIZE + 1);
}

IconButton *cameraButton(int iconSide, QWidget *parent)
{
    auto *button = new IconButton(QSize(2 * iconSide, 2 * iconSide), parent);
    // Fixed, so that changing the pixmap cannot resize the button: an icon side of 34 gives 68 x
    // 68.
    button->setFixedSize(2 * iconSide, 2 * iconSide);
    button->setAlignment(Qt::AlignCenter);
    showCameraIcon(button, iconSide);
    return button;
}

void showCameraIcon(IconButton *button, int iconSide)
{
    button->setPixmap(cameraIcon(iconSide));
    // showPicture turns hover on but sets no hover pixmap of its own, so it relies on this one;
    // cameraButton calls this function once for each new button.
    button->setHoverPixmap(cameraIcon(iconSide));
    button->setHoverEnabled(false);
}

void showPicture(IconButton *button, const QPixmap &picture, int iconSide)
{
    const int side = 2 * iconSide;
    // The longer side decides: a 200 x 100 picture with an icon side of 34 becomes 68 x 34.
    button->setPixmap(picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    button->setHoverEnabled(true);
}

QHBoxLayout *buttonRow(QWidget *back, QWidget *action, int margins)
{
    // Made without a parent; the layout the caller adds it to takes ownership.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(margins, margins, margins, margins);
    row->setSpacing(scale(10));
    row->addStretch();
    row->addWidget(back);
    row->addWidget(action);
    return row;
}

QHBoxLayout *pictureRow(IconButton *camera, QBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // Without AlignTop the button would be centred against a taller column.
    row->addWidget(camera, 0, Qt::AlignTop);
    row->addSpacing(scale(18));
    row->addLayout(column);
    return row;
}

void styleAnswerSpinner(WaitingSpinnerWidget *spinner)
{
    spinner->setRoundness(70);
    spinner->setMinimumTrailOpacity(15);
    spinner->setTrailFadePercentage(70);
    spinner->setNumberOfLines(12);
    spinner->setLineLength(10);
    spinner->setLineWidth(5);
    spinner->setInnerRadius(10);
    spinner->setRevolutionsPerSecond(1);
    spinner->setColor(QColor(81, 4, 71));
}

void styleCheckBox(QtMaterialCheckBox *box)
{
    box->setIconSize(scale(kCheckIconSize));
    // The language is read at this call, so after a language change the box has to be styled
    // again.
    box->setLabelPosition(LanguageManager::instance()->language() == LanguageManager::Persian ? 0 : 1);
}

} // namespace EditorLook
