#pragma once

#include "kit/AbstractPopUp.h"
#include "model/message/PollData.h"

#include <QString>

class CustomScrollArea;
class CustomTextEdit;
class PollChoiceWidget;
class QLabel;
class QVBoxLayout;
class QtMaterialCheckBox;
class QtMaterialFlatButton;

// The form in which the user writes a new poll for a chat: a question, option lines and two
// switches; "Create" hands the poll, with the chat it was started for, to the chat windows.
// One for the program, made on first use without parent and never deleted; GUI thread.
class CreatePollWidget : public AbstractPopUp
{
    Q_OBJECT

public:
    static CreatePollWidget *instance();
    // Destroys the instance; the next `instance` makes a new one.
    static void deleteInstance();

    QString channelId() const { return m_channelId; }
    CustomTextEdit *questionInput() const { return m_questionInput; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QtMaterialCheckBox *multipleChoice() const { return m_multipleChoice; }
    QtMaterialCheckBox *viewResults() const { return m_viewResults; }
    QtMaterialFlatButton *addButton() const { return m_addButton; }
    QtMaterialFlatButton *createButton() const { return m_createButton; }
    QtMaterialFlatButton *cancelButton() const { return m_cancelButton; }
    // The option lines, in order.
    QList<PollChoiceWidget *> choices() const;

signals:
    void postPoll(QString chatId, PollData pollData);

public slots:
    // Opens an empty form for the chat.
    void start(QString channelId);
    void addChoice();
    void removeChoice(PollChoiceWidget *pollChoice);
    void post();
    void cancelButtonClicked();
    void scrollToEnd();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Escape cancels, as the Cancel button does.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CreatePollWidget();

    void reset();
    // Refuses an incomplete form, showing why and keeping what was typed.
    bool fillPollData(PollData &data);

    QLabel *m_titleLabel = nullptr;
    QLabel *m_questionCaption = nullptr;
    CustomTextEdit *m_questionInput = nullptr;
    QLabel *m_optionsCaption = nullptr;
    QLabel *m_errorLabel = nullptr;
    CustomScrollArea *m_scrollArea = nullptr;
    QVBoxLayout *m_choicesLayout = nullptr;
    QWidget *m_content = nullptr;
    QtMaterialFlatButton *m_addButton = nullptr;
    QtMaterialCheckBox *m_multipleChoice = nullptr;
    QtMaterialCheckBox *m_viewResults = nullptr;
    QtMaterialFlatButton *m_createButton = nullptr;
    QtMaterialFlatButton *m_cancelButton = nullptr;
    QString m_channelId;
    bool m_scrollPending = false;
};
