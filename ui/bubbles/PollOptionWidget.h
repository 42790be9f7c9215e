#pragma once

#include "model/message/PollData.h"

#include <QWidget>

class CheckBox;
class QHBoxLayout;
class RadioButton;

// One option row of a poll body: a radio button for a single-choice poll, a check box for
// a multiple-choice one, no control for any other kind. A child of the poll body; GUI
// thread.
class PollOptionWidget : public QWidget
{
    Q_OBJECT

public:
    PollOptionWidget(int type, const PollOption &option, QWidget *parent = nullptr);

    // 1 (radio) or 2 (check box) puts that control in the row; other values change nothing.
    void setType(int type);
    void setOption(const PollOption &option);
    PollOption option() const { return m_option; }
    bool isSelected() const;
    // Checks the row's control without reporting it.
    void select();
    // A radio is always unchecked; a check box only when alsoCheckBox.
    void clearSelection(bool alsoCheckBox);

signals:
    // The user chose this option.
    void selected(QString optionId);

public slots:
    void _selected();

private:
    RadioButton *m_radioButton = nullptr;
    CheckBox *m_checkBox = nullptr;
    int m_type = PollType::None;
    PollOption m_option;
    QHBoxLayout *m_layout = nullptr;
};
