#pragma once

#include "signin/SignInFormPage.h"

#include <QStringList>

class CustomLineEdit;
class QComboBox;
class QVBoxLayout;

// The sign-in page that takes the country (chosen or typed as a dial code, kept in step)
// and the mobile number, and asks for the registration. Owned by the sign-in wizard, which
// sizes and shows it and reports failures back; GUI thread.
class EnterMobileNumber : public SignInFormPage
{
    Q_OBJECT
public:
    // The country chooser's extra last row, selected while the code is no dial code.
    static constexpr int kWrongCodeRow = 229;

    explicit EnterMobileNumber(QWidget *parent);

    // The dial code without its "+", then the number; a leading "0" dropped for "+98".
    QString phoneNumber() const;
    // Back to idle with the focus in the number: spinner stopped, error hidden.
    void resetPage();

signals:
    void nextClicked();

public slots:
    // The dial code of the user's country, digits without "+"; anything else is refused.
    void countryPrefix(const QString &prefix);
    void comboBoxChanged(int index);
    void codeNumberChanged(const QString &text);
    void nextClick();
    void returnPressedOnPhoneNumber();
    void numberChanged(const QString &text);
    void SetSendMobileError(int errorCode);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildCountryTable();
    void createFonts();
    void createLabels();
    void createCountryComboBox();
    void createPhoneEdits();
    void createNextButton();
    void createLayout();
    void enableNext();
    void disableNext();

    QFont comboFont;
    QFont boldEngNumFont;
    QVBoxLayout *mainLayout = nullptr;
    QLabel titleLabel;
    QLabel infoLabel;
    QComboBox *countryComboBox = nullptr;
    CustomLineEdit *countryCodeEdit = nullptr;
    CustomLineEdit *phoneNumberEdit = nullptr;
    QtMaterialFlatButton *nextButton = nullptr;
    QStringList countryNames;
    QStringList countryCodes;
};
