#include "platform/xlsx/xlsx_number_formats.h"

namespace quillet {

namespace {

XlsxNumberKind builtInKind(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return XlsxNumberKind::date;
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47)) return XlsxNumberKind::time;
    if (id == 22) return XlsxNumberKind::dateTime;
    return XlsxNumberKind::number;
}

// The letters of the first section of a format code that are format
// tokens: quoted text, escaped characters, padding and colour or locale
// brackets removed; the elapsed-time brackets [h], [mm], [ss] kept.
QString formatTokens(const QString& code) {
    QString tokens;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char(';')) break;
        if (c == QLatin1Char('"')) {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) break;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0) break;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty() && (inside[0] == QLatin1Char('h') || inside[0] == QLatin1Char('m') || inside[0] == QLatin1Char('s')) &&
                inside.count(inside[0]) == inside.size())
                tokens += inside;
            i = end;
        } else {
            tokens += c.toLower();
        }
    }
    return tokens;
}

}  // namespace

XlsxNumberKind classifyNumberFormat(int formatId, const QString& formatCode) {
    if (formatCode.isEmpty()) return builtInKind(formatId);
    const QString tokens = formatTokens(formatCode);
    const bool hasDate = tokens.contains(QLatin1Char('y')) || tokens.contains(QLatin1Char('d'));
    const bool hasTime = tokens.contains(QLatin1Char('h')) || tokens.contains(QLatin1Char('s'));
    if (hasDate && hasTime) return XlsxNumberKind::dateTime;
    if (hasDate) return XlsxNumberKind::date;
    if (hasTime) return XlsxNumberKind::time;
    // "mmm" or "mm/yy" without a day or a year: a month, so a date.
    if (tokens.contains(QLatin1Char('m'))) return XlsxNumberKind::date;
    return XlsxNumberKind::number;
}

}  // namespace quillet
