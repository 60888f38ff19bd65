#pragma once

#include <QValidator>

namespace quillet {

// Lets a field hold digits only, at most `maxDigits` of them. Other
// characters are dropped as they arrive, so a pasted "12,000" keeps 12000;
// an input that would exceed the limit is refused whole.
class DigitsOnlyValidator : public QValidator {
public:
    explicit DigitsOnlyValidator(int maxDigits, QObject* parent = nullptr) : QValidator(parent), _maxDigits(maxDigits) {}

    State validate(QString& input, int& position) const override;

private:
    int _maxDigits;
};

}  // namespace quillet
