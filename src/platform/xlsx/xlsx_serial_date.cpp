#include "platform/xlsx/xlsx_serial_date.h"

#include <cmath>

namespace quillet {

std::optional<QDateTime> xlsxSerialToDateTime(double serial, bool date1904) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return std::nullopt;  // past 9999-12-31
    qint64 days = qint64(std::floor(serial));
    qint64 ms = std::llround((serial - double(days)) * 86400000.0);
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        // Serials 1..59 lie before the phantom leap day and are one day late
        // against a plain count from 1899-12-30.
        if (days < 60) ++days;
        date = QDate(1899, 12, 30).addDays(days);
    }
    return QDateTime(date, QTime(0, 0).addMSecs(int(ms)), Qt::UTC);
}

}  // namespace quillet
