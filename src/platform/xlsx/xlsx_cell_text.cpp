#include "platform/xlsx/xlsx_cell_text.h"

#include <QLocale>

#include <cmath>

namespace quillet {

namespace {

// Within this range a double holds every whole number exactly, so it prints
// as digits alone; beyond it the shortest form (with an exponent) is honest.
constexpr double kExactWholeLimit = 9007199254740992.0;  // 2^53

QString numberText(double value) {
    if (value == 0) return QStringLiteral("0");  // no "-0"
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kExactWholeLimit)
        return QString::number(qint64(value));
    return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString xlsxCellText(const XlsxCell& cell) {
    switch (cell.kind) {
        case XlsxCell::Kind::empty: return {};
        case XlsxCell::Kind::text:
        case XlsxCell::Kind::error: return cell.text;
        case XlsxCell::Kind::number: return numberText(cell.number);
        case XlsxCell::Kind::boolean: return cell.boolean ? QStringLiteral("true") : QStringLiteral("false");
        case XlsxCell::Kind::date: return cell.dateTime.toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
        case XlsxCell::Kind::dateTime: return cell.dateTime.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        case XlsxCell::Kind::time: return cell.time.toString(QStringLiteral("HH:mm:ss"));
    }
    return {};
}

}  // namespace quillet
