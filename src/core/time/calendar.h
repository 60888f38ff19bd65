#pragma once

#include <QDate>
#include <QDateTime>

namespace quillet::calendar {

// A date from fields that may lie out of range, rolled over the way the
// mobile edition's date type does: month 13 is January of the next year,
// day 0 is the last day of the month before.
QDate normalizedDate(int year, int month, int day);

// A local date-time from fields that may lie out of range (hour 25, minute -1, ...).
QDateTime localDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0);

// Whole calendar days from `from` to `to`, never counted in 86,400-second
// steps, so that a daylight-saving day counts as one.
inline qint64 daysBetween(const QDate& from, const QDate& to) { return from.daysTo(to); }

inline QDate firstDayOfMonth(const QDate& date) { return QDate(date.year(), date.month(), 1); }
inline QDate lastDayOfMonth(const QDate& date) { return QDate(date.year(), date.month(), date.daysInMonth()); }

// A day starts at its local midnight and ends one millisecond before the next
// local midnight, not 24 hours later.
inline QDateTime startOfDay(const QDate& date) { return date.startOfDay(); }
inline QDateTime endOfDay(const QDate& date) { return date.addDays(1).startOfDay().addMSecs(-1); }

}  // namespace quillet::calendar
