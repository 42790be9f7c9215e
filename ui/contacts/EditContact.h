#pragma once

#include "kit/AbstractPopUp.h"
#include "model/entity/Contact.h"

class LineEditWithEmoji;
class QLabel;
class QtMaterialFlatButton;

// The popup that renames a contact: its first and last name, filled from the contact each
// time before it shows, as plain text. Saving reports the renamed contact only when a name
// changed; empty names go as they are. Made once by the contact profile page, which sends
// the change; GUI thread.
class EditContact : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit EditContact(QWidget *parent = nullptr);

    void setContact(Contact contact);

    LineEditWithEmoji *firstNameField() const { return m_firstName; }
    LineEditWithEmoji *lastNameField() const { return m_lastName; }
    QtMaterialFlatButton *saveButton() const { return m_save; }
    QtMaterialFlatButton *cancelButton() const { return m_cancel; }

signals:
    void contactEdited(Contact contact);

public slots:
    void saveClicked();
    void cancelClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *makeLabel(const QString &text);
    LineEditWithEmoji *makeField();

    Contact m_contact;
    QLabel *m_title;
    LineEditWithEmoji *m_firstName;
    LineEditWithEmoji *m_lastName;
    QtMaterialFlatButton *m_save;
    QtMaterialFlatButton *m_cancel;
};
