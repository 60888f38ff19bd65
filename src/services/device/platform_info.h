#pragma once

#include <QString>

namespace quillet {

// The few facts that differ between the desktop and other platforms, and the
// facts of this machine and build that reports carry.
class PlatformInfo {
public:
    virtual ~PlatformInfo() = default;
    static const PlatformInfo& instance();

    // Written as `source_device` into every row this edition sends.
    virtual QString sourceDevice() const { return QStringLiteral("desktop"); }
    virtual bool canUseCamera() const { return false; }          // photos come from files
    virtual bool savesImagesThroughDialog() const { return true; }

    virtual QString operatingSystemVersion() const;
    virtual QString deviceName() const;
    virtual QString localeName() const;
    virtual QString appVersion() const;
    virtual QString buildNumber() const;
    // "0.1.0+1": the version, "+" and the build number.
    QString appVersionWithBuild() const { return appVersion() + QLatin1Char('+') + buildNumber(); }
};

}  // namespace quillet
