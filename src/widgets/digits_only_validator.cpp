#include "widgets/digits_only_validator.h"

namespace quillet {

QValidator::State DigitsOnlyValidator::validate(QString& input, int& position) const {
    QString digits;
    digits.reserve(input.size());
    int cursor = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        // ASCII digits only: other scripts' digits would not read as a number.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
        digits.append(c);
        if (i < position) ++cursor;
    }
    if (digits.size() > _maxDigits) return Invalid;
    input = digits;
    position = cursor;
    return Acceptable;
}

}  // namespace quillet
