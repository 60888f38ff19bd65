/*
 * Turns spreadsheet cells into dates and amounts. Date cells and date texts both end in one
 * calendar check, and a failure gives no value. Amounts come straight from number cells or from
 * text stripped of currency signs and spaces, then pass one range check. An unreadable amount
 * gives 0, so callers cannot tell it from a real zero.
 */
#include "features/spreadsheet/domain/import_cell_parsers.h"

#include "platform/xlsx/xlsx_cell_text.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace quillet {

namespace {

constexpr double kImportAmountLimit = 1e12;

// The date patterns in the order they are tried; the capture groups give
// year, month and day at these positions.
struct ImportDatePattern {
    QRegularExpression expression;
    int year;
    int month;
    int day;
};

// Each pattern is anchored only at the start, so a time after the date is ignored: "2024-03-05
// 14:30" gives 5 March 2024.
const std::array<ImportDatePattern, 4>& importDatePatterns() {
    static const std::array<ImportDatePattern, 4> patterns{{
        {QRegularExpression(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})")), 1, 2, 3},
        {QRegularExpression(QStringLiteral("^(\\d{4})\\.(\\d{1,2})\\.(\\d{1,2})")), 1, 2, 3},
        {QRegularExpression(QStringLiteral("^(\\d{4})/(\\d{1,2})/(\\d{1,2})")), 1, 2, 3},
        {QRegularExpression(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})")), 3, 1, 2},
    }};
    return patterns;
}

bool isImportAmountNoise(QChar c) {
    return c.isSpace() || c == u'원' || c == u'₩' || c == u'円' || c == u'¥';
}

}  // namespace

std::optional<QDate> ImportCellParsers::parseDate(const std::optional<XlsxCell>& cell) {
    if (!cell) return std::nullopt;
    return parseDate(*cell);
}

std::optional<QDate> ImportCellParsers::parseDate(const XlsxCell& cell) {
    if (cell.kind == XlsxCell::Kind::date) {
        // The reader keeps the file's wall-clock values in UTC.
        const QDate day = cell.dateTime.toUTC().date();
        return dateFromParts(day.year(), day.month(), day.day());
    }
    const QString text = xlsxCellText(cell).trimmed();
    if (text.isEmpty()) return std::nullopt;
    for (const ImportDatePattern& pattern : importDatePatterns()) {
        const QRegularExpressionMatch match = pattern.expression.match(text);
        if (!match.hasMatch()) continue;
        // The first matching pattern decides, even when its date does not exist: "13/02/2024" is
        // read as month 13 and gives no value.
        return dateFromParts(match.captured(pattern.year).toInt(), match.captured(pattern.month).toInt(),
                             match.captured(pattern.day).toInt());
    }
    return std::nullopt;
}

std::optional<QDate> ImportCellParsers::dateFromParts(int year, int month, int day) {
    // QDate refuses what does not exist instead of rolling it over.
    const QDate date(year, month, day);
    if (!date.isValid() || date.year() != year || date.month() != month || date.day() != day) return std::nullopt;
    return date;
}

double ImportCellParsers::parseAmount(const XlsxCell& cell) {
    double value = 0;
    if (cell.kind == XlsxCell::Kind::number) {
        value = cell.number;
    } else {
        QString text = xlsxCellText(cell);
        // Spaces inside the text go too, so "₩ 12 000" becomes "12000".
        text.removeIf(isImportAmountNoise);
        value = parseDecimalString(text.trimmed());
    }
    // Exactly 1e12 still passes; anything beyond becomes 0 and is not clamped.
    if (!std::isfinite(value) || value > kImportAmountLimit || value < -kImportAmountLimit) return 0;
    return value;
}

double ImportCellParsers::parseDecimalString(const QString& input) {
    static const QRegularExpression groupedThousands(QStringLiteral("^\\d{1,3}(,\\d{3})+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    QString text = input.trimmed();
    if (text.isEmpty()) return 0;
    const bool hasComma = text.contains(u',');
    if (hasComma && text.contains(u'.')) {
        // With both signs present, the later one is the decimal separator: "1.234,56" and
        // "1,234.56" both become "1234.56".
        if (text.lastIndexOf(u'.') < text.lastIndexOf(u',')) {
            text.remove(u'.');
            text.replace(u',', u'.');
        } else {
            text.remove(u',');
        }
    } else if (hasComma) {
        const QString unsignedPart = text.startsWith(u'-') ? text.mid(1) : text;
        // A lone comma style is judged by its grouping: "1,234" becomes 1234, but "12,5" becomes
        // 12.5. The minus sign is set aside for this test only.
        if (groupedThousands.match(unsignedPart).hasMatch()) text.remove(u',');
        else text.replace(u',', u'.');
    }
    if (!decimal.match(text).hasMatch()) return 0;
    bool ok = false;
    // The C locale keeps the point as decimal separator whatever the system language.
    const double value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value) ? value : 0;
}

}  // namespace quillet
