#pragma once

#include <QLineEdit>

// The search bar's text field: turns the navigation keys (Up, Down, Enter, Escape, Alt+Left,
// Alt+Right) into signals the screen relays to its list, while the text keeps the focus; a key
// whose signal nobody listens to is left to the field and the widgets around it.
// Owned by its search bar; GUI thread.
class SearchInput : public QLineEdit
{
    Q_OBJECT
public:
    explicit SearchInput(QWidget *parent);

signals:
    void upPressed();
    void downPressed();
    void enterPressed();
    void escapePressed();
    void rightKeyPressed();
    void leftKeyPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
