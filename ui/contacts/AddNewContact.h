#pragma once

#include "kit/AbstractPopUp.h"
#include "model/command/Command.h"

#include <QVariant>

class IconViewer;
class LineEditWithEmoji;
class QLabel;
class QLineEdit;
class QtMaterialFlatButton;

// The popup that adds a contact: a first name, an optional last name and a mobile number
// ("+" or "0" and at most 12 ASCII digits), checked here and sent to the core as a new
// contact; the core's answer reaches the contacts list. Its fields are reset each time it
// shows. Owned by the page that shows it; GUI thread.
class AddNewContact : public AbstractPopUp
{
    Q_OBJECT
public:
    // The number field's first text: the home country's code.
    static const QString kNumberStart;
    // Numbers shorter than this are refused.
    static constexpr int kMinNumberLength = 11;

    explicit AddNewContact(QWidget *parent = nullptr);

    LineEditWithEmoji *firstNameField() const { return m_firstName; }
    LineEditWithEmoji *lastNameField() const { return m_lastName; }
    QLineEdit *numberField() const { return m_number; }
    QLabel *firstNameError() const { return m_firstNameError; }
    QLabel *numberError() const { return m_numberError; }
    QtMaterialFlatButton *createButton() const { return m_create; }
    QtMaterialFlatButton *cancelButton() const { return m_cancel; }

signals:
    void command(Command command, QVariant request);

public slots:
    void createPressed();
    void ignorePressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void resetFields();
    QLabel *makeErrorLabel();

    IconViewer *m_icon;
    QLabel *m_title;
    LineEditWithEmoji *m_firstName;
    QLabel *m_firstNameError;
    LineEditWithEmoji *m_lastName;
    QLabel *m_numberTitle;
    QLineEdit *m_number;
    QLabel *m_numberError;
    QtMaterialFlatButton *m_create;
    QtMaterialFlatButton *m_cancel;
};
