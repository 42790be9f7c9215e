#include "kit/SearchInput.h"

#include <QKeyEvent>
#include <QMetaMethod>

#include <iterator>

SearchInput::SearchInput(QWidget *parent)
    : QLineEdit(parent)
{
}

void SearchInput::keyPressEvent(QKeyEvent *event)
{
    using Signal = void (SearchInput::*)();
    struct KeySignal {
        int key;
        Signal signal;
    };
    // With only Alt held the arrows page sideways; without it the keys move in the list.
    static const KeySignal altKeys[] = {
        {Qt::Key_Left, &SearchInput::leftKeyPressed},
        {Qt::Key_Right, &SearchInput::rightKeyPressed},
    };
    static const KeySignal plainKeys[] = {
        {Qt::Key_Escape, &SearchInput::escapePressed}, {Qt::Key_Return, &SearchInput::enterPressed},
        {Qt::Key_Enter, &SearchInput::enterPressed},   {Qt::Key_Up, &SearchInput::upPressed},
        {Qt::Key_Down, &SearchInput::downPressed},
    };
    const bool onlyAlt = event->modifiers() == Qt::AltModifier;
    const KeySignal *begin = onlyAlt ? std::begin(altKeys) : std::begin(plainKeys);
    const KeySignal *end = onlyAlt ? std::end(altKeys) : std::end(plainKeys);
    for (const KeySignal *entry = begin; entry != end; ++entry) {
        // A key nobody listens for is the field's own, and goes on to the page around it
        // when the field has no use for it: Escape in a popup's search closes the popup.
        if (entry->key == event->key() && isSignalConnected(QMetaMethod::fromSignal(entry->signal))) {
            event->accept();
            emit(this->*entry->signal)();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
