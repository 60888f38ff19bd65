/*
 * Answers the machine facts from Qt's system and locale queries and the build facts from constants
 * in build_config.h; one shared read-only instance serves the callers, and subclasses may override
 * the virtual facts.
 */
#include "services/device/platform_info.h"

#include "build_config.h"

#include <QLocale>
#include <QSysInfo>

namespace quillet {

const PlatformInfo& PlatformInfo::instance() {
    static const PlatformInfo info;
    return info;
}

QString PlatformInfo::operatingSystemVersion() const { return QSysInfo::prettyProductName(); }

QString PlatformInfo::deviceName() const { return QSysInfo::machineHostName(); }

QString PlatformInfo::localeName() const { return QLocale::system().name(); }

QString PlatformInfo::appVersion() const { return QString::fromLatin1(build::kAppVersion); }

QString PlatformInfo::buildNumber() const { return QString::fromLatin1(build::kBuildNumber); }

}  // namespace quillet
