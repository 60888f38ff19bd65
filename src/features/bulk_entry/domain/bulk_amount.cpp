/*
 * Reads amount text as a number and writes numbers back in their shortest form. Noise is stripped
 * wherever it stands, then a strict pattern decides before the conversion runs.
 */
#include "features/bulk_entry/domain/bulk_amount.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace quillet {

namespace {

QString strippedAmount(const QString& text) {
    static const QRegularExpression noise(QStringLiteral("[\\s,\u00A0\u202F원円$₩￦¥￥]|KRW|JPY|USD"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString stripped = text;
    stripped.remove(noise);
    return stripped;
}

}  // namespace

std::optional<double> parseBulkAmount(const QString& text) {
    // Lets through "12", "12." and ".5", but not an empty text, "+5", "1e5" or "1.2.3".
    static const QRegularExpression decimal(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString stripped = strippedAmount(text);
    if (!decimal.match(stripped).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(stripped, &ok);
    // A number with too many digits for a double is refused here, not passed on as infinity.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString normalizedBulkAmountText(const QString& text) {
    const auto value = parseBulkAmount(text);
    return value ? shortestDecimalText(*value) : text.trimmed();
}

QString shortestDecimalText(double value) {
    if (value == 0) return QStringLiteral("0");  // no "-0"
    return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
}

}  // namespace quillet
