/*
 * Sets the process-wide TZ variable and calls `tzset` after each change, because the C library
 * keeps the zone cached.
 */
#include "support/scoped_time_zone.h"

#include <QtGlobal>

#include <ctime>

namespace quillet::test {

void applyTimeZoneChange() { tzset(); }

ScopedTimeZone::ScopedTimeZone(const QByteArray& zone) : _previous(qgetenv("TZ")) {
    qputenv("TZ", zone);
    applyTimeZoneChange();
}

ScopedTimeZone::~ScopedTimeZone() {
    qputenv("TZ", _previous);
    applyTimeZoneChange();
}

}  // namespace quillet::test
