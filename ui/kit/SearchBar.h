#pragma once

#include <QWidget>

class QtMaterialHoverStateMachine;
class QtMaterialIconButton;
class SearchInput;

// The search field of list headers: a rounded box holding the input and a close button that
// shows while text is typed and clears it; a primary-colour border fades in while the input
// has the focus, and the input's navigation keys come out as signals; a key whose signal no
// one listens to goes on to the bar's parent. Owned by its parent; GUI thread.
class SearchBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFocusFadeMs = 150;

    explicit SearchBar(QWidget *parent);

    QString text() const;
    void focusInput();
    SearchInput *input() const { return m_input; }
    QtMaterialIconButton *closeButton() const { return m_closeButton; }
    // The border's opacity now, 0 without focus and 1 with it.
    double borderOpacity() const;

signals:
    void textChanged(const QString &text);
    void upPressed();
    void downPressed();
    void enterPressed();
    void escapePressed();
    void rightKeyPressed();
    void leftKeyPressed();

public slots:
    void setText(const QString &text);
    void clear();
    void clearAndFocus();
    void onTextChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void connectNotify(const QMetaMethod &signal) override;

private:
    SearchInput *m_input;
    QtMaterialIconButton *m_closeButton;
    QtMaterialHoverStateMachine *m_focusAnimation;
    bool m_escapeRelayed = false;
};
