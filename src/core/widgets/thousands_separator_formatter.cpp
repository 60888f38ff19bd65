/*
 * Keeps only the ASCII digits and groups them by the Korean locale, returning the text with its
 * length: "12a34" gives "1,234" and 5.
 */
#include "core/widgets/thousands_separator_formatter.h"

namespace quillet {

ThousandsSeparatorInputFormatter::ThousandsSeparatorInputFormatter() : _locale(QLocale::Korean, QLocale::SouthKorea) {}

ThousandsSeparatorInputFormatter::Edit ThousandsSeparatorInputFormatter::format(const QString& newText) const {
    if (newText.isEmpty()) return {newText, 0};
    QString digits;
    for (QChar c : newText) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    if (digits.isEmpty()) return {QString(), 0};
    bool ok = false;
    qint64 value = digits.toLongLong(&ok);
    // With at least one digit present, only overflow fails here: anything above
    // 9223372036854775807 becomes "0".
    if (!ok) value = 0;
    const QString text = _locale.toString(value);
    return {text, static_cast<int>(text.size())};
}

}  // namespace quillet
