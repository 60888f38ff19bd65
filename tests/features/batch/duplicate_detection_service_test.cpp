/*
 * Checks how a new payment is matched against expenses already stored on the same local day. Most
 * tests insert rows, ask the service about a new payment and compare the verdict or the reason
 * text it builds. The others pass a list straight to the service, and the last test uses that path
 * as the reference for the database read. Day limits depend on the process time zone, so a zone
 * must be set before any local time is turned into milliseconds.
 */
#include "features/batch/domain/duplicate_detection_service.h"

#include "data/expense_database.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/expense_store_test_env.h"
#include "support/qt_printers.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

#include <random>

namespace quillet::test {
namespace {

class DuplicateDetectionTest : public ExpenseStoreTest {
protected:
    // Stores one expense at a local moment. A deleted one keeps its row and only gains a deletion
    // time, so the service has to skip it by that mark.
    void add(const QString& store, double amount, const QDateTime& at, bool deleted = false) {
        Row extra{{"amount", amount}};
        if (deleted) extra.set("deleted_at", "2025-03-05T10:00:00.000");
        insertRow(store, at.toMSecsSinceEpoch(), extra);
    }
    // Builds a new service for each call, so rows added or removed between two checks are seen
    // without any state carried over in the service.
    DuplicateDetectionService service(const QString& symbol = "원") {
        return DuplicateDetectionService(symbol, std::make_shared<ExpenseRepositoryImpl>());
    }
    // Reads the day and time as local time in the zone in force at the call.
    static qint64 at(QDate day, QTime time) { return QDateTime(day, time).toMSecsSinceEpoch(); }
};

// The stored expense is at 9:30 and the new one at 20:00, yet equal stores still score 100%, so
// the hour does not lower the score. The reason quotes the stored side as it was saved, including
// its blanks.
TEST_F(DuplicateDetectionTest, ScoresAgainstTheSameDayDecideWithTheReason) {
    struct Case {
        const char* name;
        QString existingStore;
        double existingAmount;
        QString newStore;
        double newAmount;
        std::optional<QString> reason;  // none: no duplicate
    };
    // With day and amount equal, the store decides. An empty store on either side still gives 85%.
    // "abc" and "axy" agree in one letter of three and fall short, while "abcd" and "abxy" agree
    // in two of four and pass. An amount off by 0.5 is enough to rule out a duplicate, even for
    // the same store.
    const Case cases[] = {
        {"empty store on the new side", "스타벅스", 5600, "", 5600, "스타벅스 / 5,600원 / 3/5 (유사도: 85%)"},
        {"empty store on the stored side", "", 5600, "스타벅스", 5600, " / 5,600원 / 3/5 (유사도: 85%)"},
        {"same store apart from case and blanks", "  Starbucks ", 5600, "STARBUCKS", 5600,
         "  Starbucks  / 5,600원 / 3/5 (유사도: 100%)"},
        {"store part of exactly one third", "abc", 5600, "axy", 5600, std::nullopt},
        {"store part above one third", "abcd", 5600, "abxy", 5600, "abcd / 5,600원 / 3/5 (유사도: 85%)"},
        {"a fraction apart", "스타벅스", 5600, "스타벅스", 5600.5, std::nullopt},
        {"large amount grouped", "이마트", 1234567, "이마트", 1234567, "이마트 / 1,234,567원 / 3/5 (유사도: 100%)"},
    };
    const QDate day(2025, 3, 5);
    for (const Case& c : cases) {
        // Each case must meet only its own expense, or a row from an earlier case could match
        // first.
        database->execute("DELETE FROM expenses");
        add(c.existingStore, c.existingAmount, QDateTime(day, QTime(9, 30)));
        const DuplicateCheckResult result = service().checkDuplicate(at(day, QTime(20, 0)), c.newStore, c.newAmount);
        EXPECT_EQ(result.isDuplicate, c.reason.has_value()) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
    }
    // Asks for the score directly, to show that the one third case fails by falling below the
    // threshold.
    EXPECT_LT(DuplicateDetectionService::similarity("abc", "axy", 1, 1), DuplicateDetectionService::kThreshold);
}

TEST_F(DuplicateDetectionTest, NothingOnTheDayIsNoDuplicate) {
    EXPECT_EQ(service().checkDuplicate(at(QDate(2025, 3, 5), QTime(12, 0)), "GS25", 1000),
              DuplicateCheckResult::noDuplicate());
}

TEST_F(DuplicateDetectionTest, TheSameLocalDayHoldsAcrossMidnightAndDaylightSaving) {
    struct Case {
        const char* zone;
        QDateTime stored, checked;
        bool duplicate;
    };
    // Elapsed time is no guide here: two minutes across midnight are two days. On 9 March a window
    // of 24 hours from midnight would run to 01:00 on the 10th and wrongly take in 00:10. On 2
    // November 23:45 comes 24 hours and 45 minutes after midnight, so the same window would miss
    // it.
    const Case cases[] = {
        {"Asia/Seoul", {QDate(2025, 3, 4), QTime(23, 59)}, {QDate(2025, 3, 5), QTime(0, 1)}, false},
        {"America/New_York", {QDate(2025, 3, 4), QTime(23, 59)}, {QDate(2025, 3, 5), QTime(0, 1)}, false},
        // The 23-hour day: its first and last hours are one day.
        {"America/New_York", {QDate(2025, 3, 9), QTime(0, 30)}, {QDate(2025, 3, 9), QTime(23, 30)}, true},
        {"America/New_York", {QDate(2025, 3, 9), QTime(23, 30)}, {QDate(2025, 3, 10), QTime(0, 10)}, false},
        // The 25-hour day.
        {"America/New_York", {QDate(2025, 11, 2), QTime(23, 45)}, {QDate(2025, 11, 2), QTime(0, 5)}, true},
        {"America/New_York", {QDate(2025, 11, 1), QTime(23, 45)}, {QDate(2025, 11, 2), QTime(0, 5)}, false},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        database->execute("DELETE FROM expenses");
        // The table was filled before the case's zone was set. Only the date and time are taken
        // from it, and the moment is built again in the zone now in force.
        add("GS25", 3000, QDateTime(c.stored.date(), c.stored.time()));
        const qint64 checked = QDateTime(c.checked.date(), c.checked.time()).toMSecsSinceEpoch();
        EXPECT_EQ(service().checkDuplicate(checked, "GS25", 3000).isDuplicate, c.duplicate)
            << c.zone << " " << c.stored.toString().toStdString() << " / " << c.checked.toString().toStdString();
    }
}

// The empty new store gives both live expenses the same 85%, so the score cannot choose between
// them and the one at 18:00 wins over 8:00. The deleted one at 19:00 would otherwise be the
// latest.
TEST_F(DuplicateDetectionTest, TheLatestQualifyingExpenseOfTheDayIsNamedAndDeletedOnesAreSkipped) {
    const QDate day(2025, 3, 5);
    add("GS25 역삼점", 3000, QDateTime(day, QTime(8, 0)));
    add("GS25 강남점", 3000, QDateTime(day, QTime(18, 0)));
    add("GS25", 3000, QDateTime(day, QTime(19, 0)), /*deleted=*/true);
    EXPECT_EQ(service().checkDuplicate(at(day, QTime(21, 0)), "", 3000).reason,
              "GS25 강남점 / 3,000원 / 3/5 (유사도: 85%)");
}

TEST_F(DuplicateDetectionTest, TheReasonCarriesTheCallersCurrencySymbol) {
    const QDate day(2025, 3, 5);
    add("Cafe", 1234567.4, QDateTime(day, QTime(8, 0)));
    // The amount 1234567.4 is shown without its fraction. The dollar sign goes before the number,
    // the other two symbols after it.
    const std::pair<const char*, const char*> cases[] = {
        {"원", "Cafe / 1,234,567원 / 3/5 (유사도: 100%)"},
        {"円", "Cafe / 1,234,567円 / 3/5 (유사도: 100%)"},
        {"$", "Cafe / $1,234,567 / 3/5 (유사도: 100%)"},
    };
    for (const auto& [symbol, reason] : cases)
        EXPECT_EQ(service(symbol).checkDuplicate(at(day, QTime(9, 0)), "cafe", 1234567.4).reason, QString(reason)) << symbol;
}

TEST_F(DuplicateDetectionTest, SharedExpensesDropDeletedOnesAndKeepOrder) {
    const qint64 noon = at(QDate(2025, 3, 5), QTime(12, 0));
    QList<SharedExpense> shared{
        {.id = 1, .sharedCategoryId = "food", .store = "Mart", .amount = 500, .date = noon,
         .deletedAt = Instant::fromMillisecondsSinceEpoch(noon)},
        {.id = 2, .sharedCategoryId = "food", .store = "Cafe", .amount = 500, .date = noon, .memo = "m"},
        {.id = 3, .sharedCategoryId = "transport", .store = "Taxi", .amount = 500, .date = noon},
    };
    // The shared category id becomes the category id of the expense, and the first entry is
    // dropped because it has a deletion time.
    const QList<Expense> expenses = DuplicateDetectionService::fromSharedExpenses(shared);
    ASSERT_EQ(expenses.size(), 2);
    EXPECT_EQ(expenses[0].id, 2);
    EXPECT_EQ(expenses[0].categoryId, "food");
    EXPECT_EQ(expenses[0].memo, "m");
    EXPECT_EQ(expenses[1].store, "Taxi");
    // "Mart" was the deleted entry. Against "Cafe" and "Taxi" it agrees only in the second letter,
    // one of four, so the equal amount and day are not enough.
    EXPECT_EQ(service().checkDuplicateIn(expenses, noon, "Mart", 500).reason, std::nullopt);
    EXPECT_EQ(service().checkDuplicateIn(expenses, noon, "Cafe", 500).reason, "Cafe / 500원 / 3/5 (유사도: 100%)");
}

// The day read must answer what a scan of every live expense answers.
TEST_F(DuplicateDetectionTest, TheDayReadAgreesWithTheFullScanOnRandomLedgers) {
    // A fixed seed gives the same sequence of numbers on every run, so a failure can be repeated.
    std::mt19937 random(20250305);
    const QStringList stores{"GS25", "gs25 ", "CU", "스타벅스", "스타벅스 강남", "", "이마트", "Mart"};
    const QDateTime first(QDate(2025, 3, 1), QTime(0, 0));
    // The ten days start on 1 March, so the New York ledgers include 9 March, the day with 23
    // hours.
    for (const char* zone : {"Asia/Seoul", "America/New_York"}) {
        ScopedTimeZone here(zone);
        for (int ledger = 0; ledger < 8; ++ledger) {
            database->execute("DELETE FROM expenses");
            const qint64 base = QDateTime(first.date(), first.time()).toMSecsSinceEpoch();
            for (int i = 0; i < 60; ++i) {
                // Distinct moments over ten days, so the newest-first order is one order.
                const qint64 moment = base + qint64(random() % 14400) * 60000 + i;
                // Few stores and only three amounts make matches frequent, and about one row in
                // seven is deleted.
                add(stores[random() % stores.size()], double(1000 * (1 + random() % 3)),
                    QDateTime::fromMSecsSinceEpoch(moment), random() % 7 == 0);
            }
            const QList<Expense> all = awaitTask(ExpenseDatabase::instance().getActiveExpenses());
            for (int probe = 0; probe < 20; ++probe) {
                const qint64 date = base + qint64(random() % 14400) * 60000;
                const QString store = stores[random() % stores.size()];
                const double amount = double(1000 * (1 + random() % 3));
                // Compares whole results, so both paths must also name the same expense in the
                // same words.
                EXPECT_EQ(service().checkDuplicate(date, store, amount), service().checkDuplicateIn(all, date, store, amount))
                    << zone << " ledger " << ledger << " probe " << probe;
            }
        }
    }
}

}  // namespace
}  // namespace quillet::test
