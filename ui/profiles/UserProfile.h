#pragma once

#include "kit/AbstractPopUp.h"
#include "model/command/Command.h"
#include "model/entity/Contact.h"

#include <QVariant>

class LineEditWithEmoji;
class QLineEdit;
class QtMaterialFlatButton;
class WaitingSpinnerWidget;

// The small popup in which the user changes his display name, motto and public id. A
// submit sends an edited copy of his record and waits for the answer; only an accepted
// answer (200) makes the copy the stored record, so a refused edit changes neither what is
// stored nor what a later picture upload sends. Created once by the settings page, which
// fills it and hands it the answers; GUI thread.
class UserProfile : public AbstractPopUp
{
    Q_OBJECT
public:
    explicit UserProfile(QWidget *parent = nullptr);

    void setProfileData(Contact contact);
    void setIdText(QString id);
    // code: an ApiResultCode.
    void processSetIdResult(int code);
    Contact profile() const { return m_profile; }

    LineEditWithEmoji *nameField() const { return m_name; }
    LineEditWithEmoji *mottoField() const { return m_motto; }
    QLineEdit *idField() const { return m_id; }
    WaitingSpinnerWidget *spinner() const { return m_spinner; }

signals:
    void command(Command command, QVariant request);
    void command(Command command);

public slots:
    void submitPressed();
    void abortPressed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QtMaterialFlatButton *makeButton(const char *key);
    void toast(const QString &text);

    Contact m_profile;
    // The record sent and not yet answered.
    Contact m_pending;
    LineEditWithEmoji *m_name;
    LineEditWithEmoji *m_motto;
    QLineEdit *m_id;
    QtMaterialFlatButton *m_abort;
    QtMaterialFlatButton *m_submit;
    WaitingSpinnerWidget *m_spinner;
};
