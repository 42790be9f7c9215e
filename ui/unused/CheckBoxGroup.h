#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class CheckBox;

// A container that can make the interface's own check boxes exclusive, like radio
// buttons. It does not own them; one deleted elsewhere simply leaves the group. GUI thread.
class CheckBoxGroup : public QWidget
{
    Q_OBJECT
public:
    explicit CheckBoxGroup(QWidget *parent = nullptr);
    CheckBoxGroup(bool exclusive, QWidget *parent = nullptr);

    void addItem(CheckBox *item);

public slots:
    // When exclusive, the other items of the group are unchecked.
    void itemSelected();

private:
    QList<QPointer<CheckBox>> m_items;
    bool m_exclusive = false;
};
