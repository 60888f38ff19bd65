/*
 * Splits the text at each "-" and needs exactly three parts, so a leading minus, as in "-5-3-7",
 * makes four parts and gives no value.
 */
#include "core/time/dashed_date_fields.h"

#include <QStringList>

namespace quillet {

std::optional<DateFields> dashedDateFields(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 3) return std::nullopt;
    bool okYear = false, okMonth = false, okDay = false;
    const DateFields fields{parts[0].toInt(&okYear), parts[1].toInt(&okMonth), parts[2].toInt(&okDay)};
    if (!okYear || !okMonth || !okDay) return std::nullopt;
    return fields;
}

}  // namespace quillet
