#include "features/budget/data/budget_repository_impl.h"

#include "budget_test_env.h"
#include "support/log_capture.h"
#include "support/scoped_time_zone.h"

#include <functional>

namespace quillet {
namespace {

// A repository that lives across reads gives again what it read before only
// while the stored rows stay the same: after every kind of change, by this
// program or by a peer's pull writing the table directly, and after a change
// of time zone, its read is the read of a repository that never read before.
class BudgetSettingsReadMemoTest : public test::BudgetDatabaseTest {
protected:
    void SetUp() override {
        test::BudgetDatabaseTest::SetUp();
        db->execute(QStringLiteral(
            "INSERT INTO budget_period_settings (id, rollover_enabled, included_category_ids, daily_seed_amount, "
            "effective_from, created_at) VALUES "
            "('first', 1, '[\"food\"]', 20000, '2025-01-01T00:00:00.000', '2025-01-01T09:30:00.123'), "
            "('second', 0, NULL, NULL, '2025-03-09T00:00:00.000', '2025-03-09T02:30:00.000'), "
            "('unreadable', 0, NULL, 1, 'soon', NULL)"));
    }

    void update(const char* assignments, const char* id) {
        db->execute(QStringLiteral("UPDATE budget_period_settings SET %1 WHERE id = ?").arg(QString::fromLatin1(assignments)),
                    {QString::fromLatin1(id)});
    }
};

TEST_F(BudgetSettingsReadMemoTest, AKeptReadIsGivenOnlyWhileTheStoredRowsAndTheZoneStayTheSame) {
    test::ScopedTimeZone zone("America/New_York");
    BudgetRepositoryImpl kept;
    std::unique_ptr<test::ScopedTimeZone> laterZone;
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"the first read", [] {}},
        {"the same rows again", [] {}},
        {"a row saved here", [&] {
             BudgetPeriodSettingsEntity settings;
             settings.id = QStringLiteral("saved");
             settings.effectiveFrom = QDate(2025, 4, 1).startOfDay();
             settings.dailySeedAmount = 700;
             ASSERT_TRUE(kept.savePeriodSettings(settings).isSuccess());
         }},
        {"a category list written by a pull", [&] { update("included_category_ids = '[\"food\",\"cafe\"]'", "first"); }},
        {"the same seed stored as a real", [&] { update("daily_seed_amount = 20000.0", "first"); }},
        {"a seed stored as text", [&] { update("daily_seed_amount = '300'", "first"); }},
        {"a creation time one millisecond later", [&] { update("created_at = '2025-03-09T02:30:00.001'", "second"); }},
        {"an unreadable row made readable", [&] { update("effective_from = '2025-02-01T00:00:00.000'", "unreadable"); }},
        {"a row deleted by a pull", [&] { update("deleted_at = '2025-04-02T00:00:00.000'", "second"); }},
        {"another zone over the same rows", [&] { laterZone = std::make_unique<test::ScopedTimeZone>("Asia/Seoul"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        test::LogCapture keptLogs;
        const QList<BudgetPeriodSettingsEntity> got = kept.getPeriodSettingsAsc().value();
        const QStringList keptLines = keptLogs.lines();
        test::LogCapture freshLogs;
        const QList<BudgetPeriodSettingsEntity> want = BudgetRepositoryImpl().getPeriodSettingsAsc().value();
        EXPECT_EQ(got, want);
        ASSERT_FALSE(want.isEmpty());
        for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i) {
            EXPECT_EQ(got[i].effectiveFrom.toMSecsSinceEpoch(), want[i].effectiveFrom.toMSecsSinceEpoch()) << got[i].id.toStdString();
            EXPECT_EQ(got[i].effectiveFrom.timeSpec(), want[i].effectiveFrom.timeSpec());
            EXPECT_EQ(got[i].createdAt, want[i].createdAt);
            EXPECT_EQ(got[i].includedCategoryIds, want[i].includedCategoryIds);
        }
        // A row passed over is logged on every read, kept or not.
        EXPECT_EQ(keptLines, freshLogs.lines());
    }
}

}  // namespace
}  // namespace quillet
