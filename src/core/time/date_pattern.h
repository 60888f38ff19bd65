#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace quillet {

// Formats a date with a whole pattern in the usual date-pattern letters
// (yyyy, M, MM, MMM, MMMM, d, dd, E for the short and EEEE for the full
// weekday name; text in single quotes is literal), applied in `locale`, so
// that "M월 d일 (E)" in ko_KR gives "3월 5일 (수)". Qt's own format letters
// differ for the weekday, which is why patterns pass through here.
QString formatDatePattern(const QDate& date, const QString& pattern, const QLocale& locale);

// The same pattern in Qt's format letters.
QString qtDateFormatOf(const QString& pattern);

}  // namespace quillet
