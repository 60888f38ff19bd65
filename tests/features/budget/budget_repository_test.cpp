#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/domain/budget_cycle_service.h"

#include "models/row_values.h"

#include "budget_test_env.h"
#include "support/log_capture.h"

namespace quillet {
namespace {

using test::at;
using test::lastMoment;

class BudgetRepositoryTest : public test::BudgetDatabaseTest {
protected:
    void addHistory(qint64 budget, int startDay, const QString& createdAt, bool lastDay = false) {
        db->insert(QStringLiteral("budget_history"), Row{{"budget", budget}, {"start_day", startDay},
                                                         {"use_last_day_of_month", lastDay ? 1 : 0}, {"created_at", createdAt}});
    }
    void addBudget(qint64 amount, int startDay, const QString& createdAt) {
        db->insert(QStringLiteral("budgets"), Row{{"monthly_budget", amount}, {"start_day", startDay}, {"created_at", createdAt},
                                                  {"updated_at", createdAt}});
    }
    static QList<QPair<QDateTime, QDateTime>> spans(const QList<BudgetCycle>& cycles) {
        QList<QPair<QDateTime, QDateTime>> out;
        for (const BudgetCycle& c : cycles) out.append({c.start, c.end});
        return out;
    }
    static QPair<QDateTime, QDateTime> span(QDate first, QDate last) { return {first.startOfDay(), lastMoment(last)}; }
};

TEST_F(BudgetRepositoryTest, PickerGivesTheFiveCyclesOfTheWorkedExample) {
    addHistory(500000, 1, "2025-01-05T10:00:00.000");
    addHistory(600000, 25, "2025-03-10T09:00:00.000");
    addHistory(650000, 25, "2025-03-10T21:00:00.000");
    addBudget(650000, 25, "2025-01-05T10:00:00.000");
    BudgetRepositoryImpl repository([] { return std::optional<QDateTime>(at(2024, 12, 20)); });

    const Result<QList<BudgetCycle>> cycles = repository.listAllCyclesForPicker(at(2025, 4, 15));
    ASSERT_TRUE(cycles.isSuccess()) << cycles.message().toStdString();
    EXPECT_EQ(spans(cycles.value()), (QList<QPair<QDateTime, QDateTime>>{
                                         span({2024, 12, 1}, {2024, 12, 31}),
                                         span({2025, 1, 1}, {2025, 1, 31}),
                                         span({2025, 2, 1}, {2025, 2, 24}),
                                         span({2025, 2, 25}, {2025, 3, 24}),
                                         span({2025, 3, 25}, {2025, 4, 24}),
                                     }));
    for (int i = 0; i + 1 < cycles.value().size(); ++i)
        EXPECT_EQ(cycles.value()[i].end.addMSecs(1), cycles.value()[i + 1].start);
    EXPECT_EQ(cycles.value()[2].startDay, 1);
    EXPECT_EQ(cycles.value()[3].startDay, 25);
}

TEST_F(BudgetRepositoryTest, PickerCutsAtTheLastChangeOfADayAndReachesBackOverEarlierSegments) {
    addHistory(500000, 1, "2025-01-05T10:00:00.000");
    addHistory(600000, 25, "2025-03-10T09:00:00.000");
    addHistory(650000, 20, "2025-03-11T09:00:00.000");
    addHistory(650000, 25, "2025-03-11T08:00:00.000");  // same day, earlier: the 09:00 row wins
    addBudget(650000, 20, "2025-01-05T10:00:00.000");
    BudgetRepositoryImpl repository([] { return std::optional<QDateTime>(at(2025, 1, 10)); });

    const QList<BudgetCycle> cycles = repository.listAllCyclesForPicker(at(2025, 4, 15)).value();
    EXPECT_EQ(spans(cycles), (QList<QPair<QDateTime, QDateTime>>{
                                 span({2025, 1, 1}, {2025, 1, 31}),
                                 span({2025, 2, 1}, {2025, 2, 19}),
                                 span({2025, 2, 20}, {2025, 3, 19}),
                                 span({2025, 3, 20}, {2025, 4, 19}),
                             }));
}

TEST_F(BudgetRepositoryTest, PickerWithoutHistory) {
    struct Case {
        const char* label;
        bool withBudget;
        std::optional<QDateTime> earliest;
        QDate firstStart;
        int count;
    };
    const Case cases[] = {
        {"nothing at all", false, std::nullopt, {2025, 4, 1}, 1},
        {"an expense before", false, at(2025, 1, 20), {2025, 1, 1}, 4},
        {"a record with start day 25", true, at(2025, 1, 20), {2024, 12, 25}, 4},
        {"an expense 25 years back", false, at(2000, 6, 1), {2006, 4, 1}, 229},
    };
    for (const Case& c : cases) {
        db->execute(QStringLiteral("DELETE FROM budgets"));
        if (c.withBudget) addBudget(500000, 25, "2025-01-01T00:00:00.000");
        const std::optional<QDateTime> earliest = c.earliest;
        BudgetRepositoryImpl repository([earliest] { return earliest; });
        const QList<BudgetCycle> cycles = repository.listAllCyclesForPicker(at(2025, 4, 15)).value();
        ASSERT_FALSE(cycles.isEmpty()) << c.label;
        EXPECT_EQ(cycles.first().start, c.firstStart.startOfDay()) << c.label;
        EXPECT_EQ(cycles.size(), c.count) << c.label;
        EXPECT_TRUE(cycles.last().contains(at(2025, 4, 15))) << c.label;
    }
}

TEST_F(BudgetRepositoryTest, PickerFilterFollowsTheEarliestExpense) {
    addHistory(500000, 1, "2024-01-05T10:00:00.000");
    addBudget(500000, 1, "2024-01-05T10:00:00.000");
    // No counted expense: only the current cycle stays.
    BudgetRepositoryImpl none([] { return std::optional<QDateTime>(); });
    EXPECT_EQ(none.listAllCyclesForPicker(at(2025, 4, 15)).value().size(), 1);
    // A failing callback filters nothing: back to January 2019 (five years before the first change).
    BudgetRepositoryImpl failing([]() -> std::optional<QDateTime> { throw std::runtime_error("expenses unreadable"); });
    const QList<BudgetCycle> all = failing.listAllCyclesForPicker(at(2025, 4, 15)).value();
    EXPECT_EQ(all.first().start, QDate(2019, 1, 1).startOfDay());
    EXPECT_EQ(all.size(), 76);
}

TEST_F(BudgetRepositoryTest, BudgetForCycleFollowsHistoryThenWhenBudgetingBegan) {
    addHistory(400000, 1, "2025-01-05T18:00:00.000");
    addHistory(500000, 1, "2025-03-10T18:00:00.000");
    addBudget(550000, 1, "2025-01-05T18:00:00.000");
    BudgetRepositoryImpl repository;
    const QDateTime now = at(2025, 4, 15);
    struct Case { QDateTime inCycle; qint64 want; };
    const Case cases[] = {
        {at(2025, 4, 2), 550000},   // holds now: the current amount
        {at(2025, 3, 2), 500000},   // ended after the March change
        {at(2025, 2, 2), 400000},
        {at(2025, 1, 2), 400000},   // the January change falls inside it
        {at(2024, 12, 2), 0},       // before budgeting began
    };
    for (const Case& c : cases) {
        const BudgetCycle cycle = BudgetCycleService::cycleContaining(c.inCycle, 1);
        EXPECT_EQ(repository.getBudgetForCycle(cycle, now).value(), c.want) << c.inCycle.toString().toStdString();
    }
    EXPECT_EQ(repository.getBudgetForMonth(2025, 2).value(), 400000);
    EXPECT_EQ(repository.getBudgetForMonth(2024, 11).value(), 0);
}

TEST_F(BudgetRepositoryTest, CycleForMonthUsesTheCurrentStartDay) {
    BudgetRepositoryImpl repository;
    EXPECT_EQ(repository.getCycleForMonth(2025, 5).value().start, QDate(2025, 5, 1).startOfDay());
    addBudget(500000, 31, "2025-01-01T00:00:00.000");
    EXPECT_EQ(repository.getCycleForMonth(2025, 2).value().end, lastMoment({2025, 3, 30}));
    db->execute(QStringLiteral("UPDATE budgets SET start_day = 25, use_last_day_of_month = 1"));
    EXPECT_EQ(repository.getCycleForMonth(2025, 4).value().start, QDate(2025, 4, 30).startOfDay());
    EXPECT_EQ(repository.getCycleAt(at(2025, 4, 15)).value().start, QDate(2025, 3, 31).startOfDay());
}

TEST_F(BudgetRepositoryTest, WritesStampDirtyRowsAndHistoryOnlyWhenTheBudgetOrCycleChanges) {
    BudgetRepositoryImpl repository;
    ASSERT_TRUE(repository.save(BudgetEntity{.monthlyBudget = 500000, .income = 3000000, .startDay = 25}).isSuccess());
    const BudgetEntity saved = *repository.getCurrent().value();
    EXPECT_EQ(saved.createdAt, at(2025, 4, 15));
    const auto historyCount = [&] { return db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budget_history")).toInt(); };
    EXPECT_EQ(historyCount(), 1);

    struct Step { const char* label; BudgetEntity change; int historyAfter; };
    BudgetEntity incomeOnly = saved;
    incomeOnly.income = 3500000;
    BudgetEntity flagOnly = incomeOnly;
    flagOnly.useLastDayOfMonth = true;
    BudgetEntity amount = flagOnly.withMonthlyBudget(600000);
    const Step steps[] = {{"income only", incomeOnly, 1}, {"flag only", flagOnly, 2}, {"amount", amount, 3}};
    for (const Step& step : steps) {
        db->execute(QStringLiteral("UPDATE budgets SET is_dirty = 0"));
        ASSERT_TRUE(repository.update(step.change).isSuccess()) << step.label;
        EXPECT_EQ(historyCount(), step.historyAfter) << step.label;
        EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM budgets")).toInt(), 1) << step.label;
    }
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budget_history WHERE is_dirty = 1 AND updated_at IS NOT NULL")).toInt(), 3);

    ASSERT_TRUE(repository.clearBudget().isSuccess());
    EXPECT_EQ(repository.getCurrent().value()->monthlyBudget, std::nullopt);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT budget FROM budget_history ORDER BY id DESC LIMIT 1")).toInt(), 0);
    ASSERT_TRUE(repository.clearBudget().isSuccess());
    EXPECT_EQ(historyCount(), 4);

    EXPECT_EQ(repository.update(BudgetEntity{}).message(), QStringLiteral("Budget ID is required"));
    EXPECT_EQ(repository.update(BudgetEntity{.id = 999}).message(), QStringLiteral("Budget not found for update"));
}

TEST_F(BudgetRepositoryTest, SavedPeriodSettingsReplaceTheRowsFromTheirDateOn) {
    BudgetRepositoryImpl repository;
    const auto make = [](const QString& id, QDateTime from) {
        BudgetPeriodSettingsEntity s;
        s.id = id;
        s.effectiveFrom = from;
        s.dailySeedAmount = 10000;
        return s;
    };
    ASSERT_TRUE(repository.savePeriodSettings(make("a", at(2025, 3, 1, 0))).isSuccess());
    ASSERT_TRUE(repository.savePeriodSettings(make("b", at(2025, 4, 1, 0))).isSuccess());
    ASSERT_TRUE(repository.savePeriodSettings(make("c", at(2025, 4, 1, 0))).isSuccess());
    const QList<BudgetPeriodSettingsEntity> rows = repository.getPeriodSettingsAsc().value();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, QStringLiteral("a"));
    EXPECT_EQ(rows[1].id, QStringLiteral("c"));
    EXPECT_EQ(rows[1].createdAt, at(2025, 4, 15));
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT is_dirty FROM budget_period_settings WHERE id = 'b' AND deleted_at IS NOT NULL")).toInt(), 1);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT COUNT(*) FROM budget_period_settings WHERE is_dirty = 1")).toInt(), 3);
}

TEST_F(BudgetRepositoryTest, MalformedRowsFromThePhoneAreSkippedNotThrown) {
    test::LogCapture logs;
    addHistory(500000, 1, "2025-01-05T10:00:00.000");
    addHistory(600000, 1, "not a time");
    db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, effective_from) VALUES ('bad', 'soon')"));
    db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, effective_from, daily_seed_amount) "
                               "VALUES ('good', '2025-01-01T00:00:00.000', 5000)"));
    addBudget(500000, 1, "2025-01-05T10:00:00.000");
    BudgetRepositoryImpl repository;
    const Result<QList<BudgetPeriodSettingsEntity>> settings = repository.getPeriodSettingsAsc();
    ASSERT_TRUE(settings.isSuccess());
    ASSERT_EQ(settings.value().size(), 1);
    EXPECT_EQ(settings.value()[0].id, QStringLiteral("good"));
    EXPECT_TRUE(repository.listAllCyclesForPicker(at(2025, 4, 15)).isSuccess());
    EXPECT_EQ(repository.getBudgetForMonth(2025, 3).value(), 500000);
    EXPECT_TRUE(logs.contains(QStringLiteral("skipped unreadable row")));
}

// The typed read gives what the row reader gives for every kind of stored
// value, the phone's odd ones included: same rows, same order, same fields.
TEST_F(BudgetRepositoryTest, TypedSettingsReadGivesWhatTheRowReaderGives) {
    // Each case is SQL values for (id, rollover_enabled, included_category_ids,
    // daily_seed_amount, effective_from, created_at); the columns' types apply.
    const char* const cases[] = {
        "'plain', 1, '[\"food\",\"cafe\"]', 20000, '2025-01-01T00:00:00.000', '2025-01-01T09:30:00.123456'",
        "'blank sep', 0, '[]', NULL, '2025-01-02 08:00:00', NULL",
        "'zoned', 1, '[\"a\", 5, \"a\"]', 3.0, '2025-01-03T00:00:00Z', '2025-01-03T00:00:00+09:00'",
        "'real seed', 1.5, 'null', 2.7, '2025-01-04T00:00:00.000', 'not a time'",
        "'text seed', 'yes', '[\"a\", ', '5', '2025-01-05T00:00:00.000', x'01'",
        "'word seed', 2, 7, 'many', '2025-01-06T00:00:00.000', 17",
        "'dst gap', 1, '{\"a\":1}', -4, '2025-03-09T02:30:00.000', '2025-11-02T01:30:00.000'",
        "'twin b', 0, NULL, 0, '2025-01-07T00:00:00.000', '2025-01-07T00:00:02.000'",
        "'twin a', 0, NULL, 0, '2025-01-07T00:00:00.000', '2025-01-07T00:00:01.000'",
        "'broken utf8', 0, CAST(x'5b2261ff225d' AS TEXT), 1, CAST(x'323032352dff' AS TEXT), NULL",
        "'soon', 0, NULL, 1, 'soon', NULL",
        "'numeric from', 0, NULL, 1, 1700000000, NULL",
        "'blob from', 0, NULL, 1, x'00', NULL",
        "NULL, 0, NULL, 1, '2025-01-08T00:00:00.000', NULL",
        "x'0102', 0, NULL, 1, '2025-01-09T00:00:00.000', NULL",
    };
    for (const char* values : cases) {
        db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, rollover_enabled, included_category_ids, "
                                   "daily_seed_amount, effective_from, created_at) VALUES (%1)")
                        .arg(QString::fromUtf8(values)));
    }
    db->execute(QStringLiteral("INSERT INTO budget_period_settings (id, effective_from, deleted_at) "
                               "VALUES ('gone', '2025-01-01T00:00:00.000', '2025-02-01T00:00:00.000')"));
    QList<BudgetPeriodSettingsEntity> want;
    for (const Row& row : db->query(QStringLiteral(
             "SELECT id, rollover_enabled, included_category_ids, daily_seed_amount, effective_from, created_at "
             "FROM budget_period_settings WHERE deleted_at IS NULL ORDER BY effective_from ASC, created_at ASC"))) {
        try {
            want.append(BudgetPeriodSettingsEntity::fromMap(row));
        } catch (const RecordFormatError&) {
        }
    }
    test::LogCapture logs;
    BudgetRepositoryImpl repository;
    const QList<BudgetPeriodSettingsEntity> got = repository.getPeriodSettingsAsc().value();
    ASSERT_EQ(got.size(), want.size());
    ASSERT_EQ(got.size(), 9);  // six rows have no readable id or effective date
    for (qsizetype i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].id.toStdString());
        EXPECT_EQ(got[i].id, want[i].id);
        EXPECT_EQ(got[i].rolloverEnabled, want[i].rolloverEnabled);
        EXPECT_EQ(got[i].includedCategoryIds, want[i].includedCategoryIds);
        EXPECT_EQ(got[i].dailySeedAmount, want[i].dailySeedAmount);
        EXPECT_EQ(got[i].effectiveFrom, want[i].effectiveFrom);
        EXPECT_EQ(got[i].effectiveFrom.timeSpec(), want[i].effectiveFrom.timeSpec());
        EXPECT_EQ(got[i].createdAt, want[i].createdAt);
    }
    // A few answers spelled out, so both readers cannot drift together.
    const auto find = [&got](const char* id) {
        for (const BudgetPeriodSettingsEntity& s : got)
            if (s.id == QLatin1String(id)) return s;
        ADD_FAILURE() << id;
        return BudgetPeriodSettingsEntity{};
    };
    EXPECT_EQ(find("real seed").dailySeedAmount, 2);
    EXPECT_FALSE(find("real seed").rolloverEnabled);
    EXPECT_EQ(find("real seed").createdAt, std::nullopt);
    EXPECT_EQ(find("text seed").dailySeedAmount, 5);
    EXPECT_EQ(find("word seed").dailySeedAmount, std::nullopt);
    EXPECT_EQ(find("zoned").includedCategoryIds, QStringList{"a"});
    EXPECT_EQ(find("plain").createdAt, QDateTime(QDate(2025, 1, 1), QTime(9, 30, 0, 123)));
    EXPECT_EQ(find("blank sep").effectiveFrom, QDateTime(QDate(2025, 1, 2), QTime(8, 0)));
    EXPECT_EQ(find("twin a").createdAt, QDateTime(QDate(2025, 1, 7), QTime(0, 0, 1)));
    for (const char* skipped : {"soon", "blob from"})
        for (const BudgetPeriodSettingsEntity& s : got) EXPECT_NE(s.id, QLatin1String(skipped));
    EXPECT_TRUE(logs.contains(QStringLiteral("skipped unreadable row soon")));
}

TEST_F(BudgetRepositoryTest, IncludedCategoriesAtAnInstant) {
    BudgetRepositoryImpl repository;
    BudgetPeriodSettingsEntity s;
    s.id = "f";
    s.effectiveFrom = at(2025, 4, 1, 0);
    s.includedCategoryIds = QStringList{"food"};
    ASSERT_TRUE(repository.savePeriodSettings(s).isSuccess());
    EXPECT_EQ(resolveIncludedCategoryIdsAt(repository, at(2025, 3, 31, 23)), std::nullopt);
    EXPECT_EQ(resolveIncludedCategoryIdsAt(repository, at(2025, 4, 1, 0)), QStringList{"food"});
}

TEST(BudgetRepositoryClosedTest, AClosedDatabaseIsAFailureWithItsCause) {
    test::DatabaseTestEnv env;
    BudgetRepositoryImpl repository;
    const auto current = repository.getCurrent();
    ASSERT_TRUE(current.isFailure());
    EXPECT_EQ(current.message(), QStringLiteral("Failed to fetch budget"));
    EXPECT_TRUE(current.exception());
    EXPECT_EQ(repository.getCycleAt(at(2025, 1, 1)).message(), QStringLiteral("Failed to fetch budget"));
    EXPECT_TRUE(repository.save(BudgetEntity{.monthlyBudget = 1}).message().startsWith(QStringLiteral("Failed to save budget: ")));
}

}  // namespace
}  // namespace quillet
