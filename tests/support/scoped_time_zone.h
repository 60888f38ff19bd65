#pragma once

#include <QByteArray>
#include <QStandardPaths>

namespace quillet::test {

// Korea: the product's home, and a zone without daylight saving.
inline constexpr char kDefaultTestTimeZone[] = "Asia/Seoul";

// Makes the C library and Qt pick up a changed TZ.
void applyTimeZoneChange();

// Switches the process's local time zone for one test.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const QByteArray& zone);
    ~ScopedTimeZone();

private:
    QByteArray _previous;
};

}  // namespace quillet::test

struct QStandardPathsTestMode {
    static void enable() { QStandardPaths::setTestModeEnabled(true); }
};
