/*
 * Validates the typed fields of a payment method and converts them into a result ready to save.
 * Checks stop at the first failure, so a returned check holds either one error or the result. It
 * also words the start-day text used by the day list.
 */
#include "features/payment_method/presentation/payment_method_edit_form.h"

#include "l10n/app_language.h"

namespace quillet {

namespace {

// Only the digits count; none, or more than a 64-bit number holds, is no number.
std::optional<qint64> digitsValue(const QString& text) {
    QString digits;
    // Grouping marks and currency signs drop out, so "1,234" becomes 1234. Only ASCII digits pass;
    // full-width ones are skipped.
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    if (digits.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

PaymentMethodEditCheck checkPaymentMethodEdit(const PaymentMethodEditInput& input) {
    PaymentMethodEditCheck check;
    const QString name = input.name.trimmed();
    if (name.isEmpty()) {
        check.nameError = tr3(QStringLiteral("이름을 입력해주세요"), QStringLiteral("名前を入力してください"),
                              QStringLiteral("Please enter a name"));
        return check;
    }
    // Stays empty while the alert is off, so whatever is left in that field is neither checked nor
    // saved.
    std::optional<qint64> amount;
    if (input.alertEnabled) {
        amount = digitsValue(input.alert);
        if (!amount || *amount <= 0) {
            check.alertError = tr3(QStringLiteral("목표 금액을 입력해주세요"), QStringLiteral("目標金額を入力してください"),
                                   QStringLiteral("Enter a target amount"));
            return check;
        }
    }
    PaymentMethodEditResult result;
    result.name = name;
    result.type = input.type;
    // Empty pieces vanish: "a, ,b," gives a and b. Repeated aliases are kept.
    for (const QString& piece : input.aliases.split(QLatin1Char(','))) {
        const QString alias = piece.trimmed();
        if (!alias.isEmpty()) result.aliases.append(alias);
    }
    if (amount && *amount >= 1) result.alertAmount = amount;
    // Copied as given, without a range check, and also when the alert is off.
    result.alertStartDay = input.startDay;
    check.result = result;
    return check;
}

QString paymentMethodStartDayText(int day) {
    const QString n = QString::number(day);
    return tr3(QStringLiteral("매월 ") + n + QStringLiteral("일"), QStringLiteral("毎月") + n + QStringLiteral("日"),
               QStringLiteral("Day ") + n + QStringLiteral(" of each month"));
}

}  // namespace quillet
