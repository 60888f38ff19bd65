// The main of every test executable: a fixed time zone and locale and the
// offscreen platform, so that tests give the same answers on every machine.
#include "support/scoped_time_zone.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", quillet::test::kDefaultTestTimeZone);
    qputenv("LANG", "en_US.UTF-8");
    quillet::test::applyTimeZoneChange();
    // Keep the test run's own files apart from a real user's.
    QStandardPathsTestMode::enable();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QuilletTests"));
    QApplication::setApplicationName(QStringLiteral("QuilletTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
