/*
 * On Linux, names the zone file in TZ and has the C library take it up through tzset().
 */
#include "platform/clock/local_time_zone_file.h"

#include <QFileInfo>
#include <QtGlobal>

#include <ctime>

namespace quillet {

void pinLocalTimeZoneFile() {
#ifdef Q_OS_LINUX
    // An empty TZ also counts as set.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime"))) return;
    qputenv("TZ", ":/etc/localtime");
    tzset();
#endif
}

}  // namespace quillet
