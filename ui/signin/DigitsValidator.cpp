/*
 * Judges each edit in one step: the hint and one leading plus are set aside, then the rest is
 * checked for length and ASCII digits.
 */
#include "signin/DigitsValidator.h"

#include "kit/AsciiDigits.h"
#include "kit/CustomLineEdit.h"
#include "kit/LineEditHint.h"

DigitsValidator::DigitsValidator(const CustomLineEdit *field, const QString &hint, bool leadingPlus, int maxDigits,
                                 QObject *parent)
    : QValidator(parent)
    , m_field(field)
    , m_hint(hint)
    , m_leadingPlus(leadingPlus)
    , m_maxDigits(maxDigits)
{
}

QValidator::State DigitsValidator::validate(QString &input, int &) const
{
    const QString typed = m_field->isEmpty() ? LineEditHint::typedText(input, m_hint) : input;
    int first = 0;
    if (m_leadingPlus && typed.startsWith(QLatin1Char('+')))
        first = 1;
    const QStringView digits = QStringView(typed).mid(first);
    // There is no Intermediate state: QLineEdit drops an edit judged Invalid, so typing "+98x"
    // leaves "+98".
    return digits.size() <= m_maxDigits && AsciiDigits::isDigits(digits) ? Acceptable : Invalid;
}
