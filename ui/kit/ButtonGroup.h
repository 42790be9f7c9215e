#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class RadioButton;

// Makes the interface's own radio buttons one choice: a click on one deselects the
// others. It does not own them; one deleted elsewhere simply leaves the group. GUI thread.
class ButtonGroup : public QObject
{
    Q_OBJECT
public:
    explicit ButtonGroup(QObject *parent = nullptr);

    void addButton(RadioButton *button);

public slots:
    // Every button other than the one clicked is deselected.
    void refresh();

private:
    QList<QPointer<RadioButton>> m_buttons;
};
