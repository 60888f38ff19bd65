// The main of every test executable: a fixed time zone and locale and the
// offscreen platform, so that tests give the same answers on every machine.
#include "support/scoped_time_zone.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>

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
    // One folder per process: test programs run side by side, and a language
    // or a setting one of them writes must not reach another.
    QApplication::setApplicationName(QStringLiteral("QuilletTests-%1").arg(QApplication::applicationPid()));
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    for (const auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation, QStandardPaths::CacheLocation})
        QDir(QStandardPaths::writableLocation(location)).removeRecursively();
    return failed;
}
