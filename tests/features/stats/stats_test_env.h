#pragma once

#include "core/database/database.h"
#include "core/time/calendar.h"
#include "features/budget/domain/budget_cycle.h"
#include "data/expense_database.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/await_task.h"
#include "support/database_test_env.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>
#include <string>
#include <vector>

namespace quillet::test {

// The statistics suites run in Seoul and again in New York, whose
// daylight-saving days have 23 and 25 hours: every day count must stay by date.
inline const char* const kStatsZones[] = {"Asia/Seoul", "America/New_York"};
inline std::string statsZoneName(const ::testing::TestParamInfo<const char*>& info) {
    return info.param == std::string("Asia/Seoul") ? "Seoul" : "NewYork";
}

inline QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

// The budget cycle from the first to the last day, as the cycle service cuts it.
inline BudgetCycle cycleOf(QDate first, QDate last) {
    return BudgetCycle{first.startOfDay(), calendar::endOfDay(last), first.day(), false};
}
inline BudgetCycle monthCycle(int year, int month) {
    const QDate first(year, month, 1);
    return cycleOf(first, calendar::lastDayOfMonth(first));
}

// For failure messages.
inline std::string iso(const QDateTime& moment) { return moment.toString(Qt::ISODateWithMs).toStdString(); }

// A test in the zone of its parameter, with the product clock at
// Wednesday 16 April 2025, 14:30 local time.
class StatsZoneTest : public ::testing::TestWithParam<const char*> {
protected:
    StatsZoneTest() : zone(GetParam()) {}

    ScopedTimeZone zone;
    FakeClock clock{at(2025, 4, 16, 14, 30)};
};

// The same with the personal ledger in a fresh database file, written row by row.
class StatsLedgerTest : public StatsZoneTest {
protected:
    void SetUp() override { db = awaitTask(ExpenseDatabase::instance().database()); }
    void TearDown() override { db.reset(); }

    qint64 addExpense(double amount, const QDateTime& when, bool excluded = false,
                      const QString& category = QStringLiteral("food")) {
        return db->insert(QStringLiteral("expenses"), Row{{"store", QStringLiteral("Mart")},
                                                          {"amount", amount},
                                                          {"categoryId", category},
                                                          {"date", when.toMSecsSinceEpoch()},
                                                          {"is_excluded_from_budget", excluded ? 1 : 0}});
    }
    // One expense of a table of cases.
    struct Spend {
        double amount;
        QDateTime when;
        const char* category = "food";
        bool excluded = false;
    };
    void addSpends(const std::vector<Spend>& spends) {
        for (const Spend& spend : spends) addExpense(spend.amount, spend.when, spend.excluded, QString::fromLatin1(spend.category));
    }
    void addIncome(const QString& id, double amount, const QDateTime& when) {
        db->insert(QStringLiteral("incomes"),
                   Row{{"id", id}, {"amount", amount}, {"category_id", QStringLiteral("salary")}, {"date", when.toMSecsSinceEpoch()}});
    }

    DatabaseTestEnv env;
    std::shared_ptr<Database> db;
};

// The same with a container of shared state objects, which a test may replace
// with one of its own overrides.
class StatsContainerTest : public StatsLedgerTest {
protected:
    void TearDown() override {
        // Resumptions already queued run while the container they use lives.
        QCoreApplication::processEvents();
        container.reset();
        CategoryService::resetCacheForTesting();
        StatsLedgerTest::TearDown();
    }
    // Watched, so that an auto-dispose value lives until it settles.
    template <typename T>
    T settled(const FutureProvider<T>& provider) {
        container->listen(provider, nullptr, [](const AsyncValue<T>&) {});
        return awaitTask(container->future(provider));
    }

    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>();
};

}  // namespace quillet::test
