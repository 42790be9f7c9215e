#pragma once

#include <QValidator>

class CustomLineEdit;

// Lets only ASCII digits 0-9 into a sign-in field, behind an optional leading "+", up to a
// number of digits; the locale's own digits, signs and exponents stay out. While the field
// shows its hint, the text typed in front of it is what is checked. Owned by the page;
// GUI thread.
class DigitsValidator : public QValidator
{
    Q_OBJECT
public:
    DigitsValidator(const CustomLineEdit *field, const QString &hint, bool leadingPlus, int maxDigits,
                    QObject *parent);

    State validate(QString &input, int &pos) const override;

private:
    const CustomLineEdit *m_field;
    QString m_hint;
    bool m_leadingPlus;
    int m_maxDigits;
};
