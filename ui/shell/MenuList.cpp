/*
 * Stacks the drawer's widgets from the top without margins or gaps; an appended widget becomes a
 * child and so is deleted with the column.
 */
#include "shell/MenuList.h"

#include "kit/LanguageManager.h"

#include <QPalette>
#include <QVBoxLayout>

MenuList::MenuList(QWidget *parent)
    : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setAlignment(Qt::AlignTop);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    LanguageManager::setLayoutDirection(this);
    setPalette(QPalette(QColor(Qt::transparent)));
}

void MenuList::append(QWidget *widget)
{
    widget->setParent(this);
    m_layout->addWidget(widget);
}
