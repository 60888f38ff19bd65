/*
 * Checks two providers behind the shell: the counter that announces changed expense data, and the
 * preferences, which have to be supplied from outside before they are read.
 */
#include "core/shell/shell_providers.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(ShellProvidersTest, NotifyRaisesTheVersionByOneAndLogsIt) {
    ProviderContainer container;
    // Has to exist before the first notification, or that line would be missed.
    test::LogCapture log;
    notifyExpenseDataChanged(container);
    notifyExpenseDataChanged(container);
    EXPECT_EQ(container.read(expenseDataVersionProvider), 2);
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("[DataSync] 지출 데이터 변경 알림 (v1)"),
                                        QStringLiteral("[DataSync] 지출 데이터 변경 알림 (v2)")}));
}

TEST(ShellProvidersTest, PreferencesMustBeInstalledByStartUp) {
    ProviderContainer bare;
    try {
        bare.read(sharedPreferencesProvider);
        // Reached only if the read does not throw.
        FAIL() << "expected an error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "sharedPreferencesProvider must be overridden");
    }
}

}  // namespace
}  // namespace quillet
