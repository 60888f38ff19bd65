#pragma once

#include <QDateTime>

namespace quillet {

// Merging a picked time or day into an entry's moment, in local time. The
// other fields of the moment stay; microseconds are not kept.
QDateTime withPickedTime(const QDateTime& moment, const QTime& picked);
QDateTime withPickedDay(const QDateTime& moment, const QDate& picked);

}  // namespace quillet
