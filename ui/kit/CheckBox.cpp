#include "kit/CheckBox.h"

#include "kit/IconViewer.h"
#include "kit/UiScale.h"

namespace {

const char kCheckedImage[] = ":/Images/checkBox.png";
const char kUncheckedImage[] = ":/Images/checkBox_uncheck.png";
const int kIconSide = 16;

} // namespace

CheckBox::CheckBox(QWidget *parent)
    : CheckBox(QString(), scale(QSize(kIconSide, kIconSide)), parent)
{
}

CheckBox::CheckBox(const QString &text, QSize iconSize, QWidget *parent)
    : ImageChoice(kCheckedImage, kUncheckedImage, iconSize, true, parent)
{
    connect(&label(), &QLabel::linkActivated, this, &CheckBox::linkActivated);
    connect(image(), &QAbstractButton::clicked, this, &CheckBox::imageClicked);
    setText(text);
}

void CheckBox::setTextObjectName(const QString &name)
{
    label().setObjectName(name);
}

void CheckBox::imageClicked()
{
    if (isEnabled())
        flip();
}

void CheckBox::linkActivated(const QString &str)
{
    emit linkClicked(str);
}
