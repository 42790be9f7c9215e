#pragma once

#include <QWidget>

class LineEditWithEmoji;
class PollOption;
class QHBoxLayout;
class QtMaterialIconButton;

// One option line of the poll creation popup: the option's text and a button that removes
// the line. Owned by the popup's option list; GUI thread.
class PollChoiceWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PollChoiceWidget(QWidget *parent = nullptr);

    // Refuses an empty line: marks it and takes the focus. White space counts as text.
    bool fillOption(PollOption &option);
    // The typed text with emoji as characters.
    QString text() const;
    LineEditWithEmoji *input() const { return m_input; }
    QSize sizeHint() const override;

signals:
    void remove(PollChoiceWidget *w);

public slots:
    void _remove();
    void textChanged();

protected:
    // The line never scrolls on its own: the wheel belongs to the option list.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHBoxLayout *m_layout = nullptr;
    LineEditWithEmoji *m_input = nullptr;
    QtMaterialIconButton *m_removeButton = nullptr;
};
