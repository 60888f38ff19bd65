/*
 * Runs the operations that touch several expenses at once (those of one fixed expense, one
 * instalment group or one import) against a real SQLite table. Tests insert rows directly, call
 * the data source or the repository, then read back the columns, the pending_deletes queue and the
 * pushes recorded by the shared target. The data source and the repository are separate objects
 * over one database, so a test may use either. Time comes from a fake clock standing at 10 March
 * 2025, 09:30, which is why written stamps can be compared exactly.
 */
#include "expense_store_test_env.h"

#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/expense_repository_impl.h"
#include "platform/clock/fake_clock.h"
#include "support/qt_printers.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>

namespace quillet::test {
namespace {

// A push target whose session can be switched off.
struct SwitchablePushTarget : RecordingPushTarget {
    // Read again at each call of isPushSessionActive, so a test can switch it between two
    // operations on the same data source.
    bool active = true;
    bool isPushSessionActive() const override { return active; }
};

class ExpenseLinkedOperationsTest : public ExpenseStoreTest {
protected:
    // The clock is set before any test inserts or changes a row. Every stamp compared with the now
    // member depends on this instant, so the two must change together.
    void SetUp() override {
        ExpenseStoreTest::SetUp();
        clock.setNow(QDateTime(QDate(2025, 3, 10), QTime(9, 30)));
    }

    // The same year and month give the same id each time. The cancel and restore calls receive
    // this function and can therefore work out the id a month's registration must have and compare
    // it with a row's cloud_id. Only ids of fx-1 can match.
    static QString monthlyCloudId(int year, int month) { return "fx-1:" + expenseMonthKey(year, month); }
    // Cut-offs are local midnights in milliseconds, the unit of the date column they are compared
    // with.
    static qint64 midnight(QDate date) { return date.startOfDay().toMSecsSinceEpoch(); }

    // Finds soft-deleted rows as well, since it does not filter on deleted_at. The result is
    // dereferenced unchecked, so the id must belong to a row that is still in the table.
    Row stored(qint64 id) { return *database->queryFirst("SELECT * FROM expenses WHERE id = ?", {id}); }
    // Counts the queue of the expense table only; a deletion queued for another cloud table does
    // not add to it.
    int tombstones() { return database->queryValue("SELECT COUNT(*) FROM pending_deletes WHERE cloud_table = 'sync_expenses'").toInt(); }
    // A clean row of a fixed expense, as the registration and a push leave it.
    qint64 fixedRow(QDate date, std::optional<QString> cloudId, Row extra = {}) {
        // The row starts clean and with an old updated_at, so a write by the tested operation
        // shows up in is_dirty and updated_at, and a row it must leave alone can be recognised by
        // the old stamp.
        Row row{{"fixed_expense_id", "fx-1"}, {"is_fixed_expense", 1}, {"cloud_id", nullable(cloudId)}, {"is_dirty", 0},
                {"updated_at", "2025-01-01T00:00:00.000"}};
        // The extra columns go in after the defaults. Tests use them for a deleted_at, an
        // instalment group or a date more exact than the date parameter gives.
        for (int i = 0; i < extra.size(); ++i) row.set(extra.columns()[i], extra.values()[i]);
        return insertRow("Gym", localMs(date), row);
    }
    qint64 instalment(int current, double amount = 100, Row extra = {}) {
        // The number serves as the instalment and as the month: instalment(3) is dated 5 March
        // 2025 and has the cloud id g-1-c3. It must therefore lie between 1 and 12, and the order
        // by number is also the order by date.
        Row row{{"installment_group_id", "g-1"}, {"is_installment", 1}, {"installment_months", 6}, {"installment_current", current},
                {"amount", amount}, {"cloud_id", QString("g-1-c" + QString::number(current))}, {"is_dirty", 0}};
        for (int i = 0; i < extra.size(); ++i) row.set(extra.columns()[i], extra.values()[i]);
        return insertRow("Laptop", localMs(QDate(2025, current, 5)), row);
    }

    FakeClock clock;
    // Declared ahead of the data source and the repository, so that it is destroyed after them:
    // their callbacks hand out its address.
    SwitchablePushTarget push;
    ExpenseDataSource source{ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }}};
    // Has a data source of its own but the same push target, so pushes caused through either
    // object are counted together.
    ExpenseRepositoryImpl repository{std::make_shared<ExpenseDataSource>(ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }})};
    // The instant set in SetUp, in the text form that updated_at and deleted_at hold.
    const QString now = "2025-03-10T09:30:00.000";
};

TEST_F(ExpenseLinkedOperationsTest, CancellingRegistrationsLeavesHandEnteredRowsAndMatchesAMovedDateToItsMonth) {
    // March's registration moved by the user to 1 April, April's own, one entered by hand.
    const qint64 march = fixedRow(QDate(2025, 4, 1), monthlyCloudId(2025, 3));
    const qint64 april = fixedRow(QDate(2025, 4, 25), monthlyCloudId(2025, 4));
    const qint64 byHand = fixedRow(QDate(2025, 5, 2), QString("hand-entered"));
    const qint64 before = fixedRow(QDate(2025, 3, 1), monthlyCloudId(2025, 2));

    // The months are those of the rows' dates, not of their cloud ids. 2025-03 comes from the row
    // dated 1 March, whose id is February's, and both April rows give 2025-04. There is no 2025-02
    // in the result.
    EXPECT_EQ(source.getAutoRegisteredMonthsForFixed("fx-1"), (QSet<QString>{"2025-03", "2025-04", "2025-05"}));
    // A row is cancelled if it is dated from the cut-off on and its cloud id is that of a monthly
    // registration. The row moved to 1 April still matches through March's id. The hand-entered
    // row is late enough but its id matches no month; the one of 1 March has a monthly id but lies
    // before 11 March. That leaves 2.
    EXPECT_EQ(source.softDeleteAutoRegisteredFromDate("fx-1", midnight(QDate(2025, 3, 11)), monthlyCloudId), 2);
    EXPECT_EQ(stored(march).value("deleted_at").toString(), now);
    EXPECT_EQ(stored(april).value("updated_at").toString(), now);
    EXPECT_TRUE(stored(byHand).isNull("deleted_at"));
    EXPECT_TRUE(stored(before).isNull("deleted_at"));
    // A cancelled row stays in the table with its deleted_at, and its deletion is also queued for
    // the backend and handed to the push target, once per row.
    EXPECT_EQ(tombstones(), 2);
    EXPECT_EQ(push.deletePushes(), 2);
    // The hand-entered row still counts for its month.
    EXPECT_EQ(source.getAutoRegisteredMonthsForFixed("fx-1"), (QSet<QString>{"2025-03", "2025-05"}));
    // Unlike the months, the ids include those of cancelled rows, so an id once used by a
    // registration is still reported as taken: all four rows appear here.
    EXPECT_EQ(source.getAllCloudIdsForFixed("fx-1"),
              (QSet<QString>{monthlyCloudId(2025, 2), monthlyCloudId(2025, 3), monthlyCloudId(2025, 4), "hand-entered"}));
}

TEST_F(ExpenseLinkedOperationsTest, RestoreBringsBackOnlyWhatTheSwitchOffCancelledUnderTheMonthItWasRegisteredFor) {
    // Divides the deleted rows: those deleted at or after this moment were cancelled by the
    // switch-off, those deleted earlier were not. The first row below has exactly this stamp and
    // counts as cancelled, as the second restore shows by reporting its month.
    const QString switchOff = "2025-03-05T12:00:00.000";
    const qint64 moved = fixedRow(QDate(2025, 4, 1), monthlyCloudId(2025, 3), {{"deleted_at", "2025-03-05T12:00:00.000"}});
    const qint64 later = fixedRow(QDate(2025, 5, 25), monthlyCloudId(2025, 5), {{"deleted_at", "2025-03-06T08:00:00.000"}});
    const qint64 deletedBefore = fixedRow(QDate(2025, 6, 25), monthlyCloudId(2025, 6), {{"deleted_at", "2025-03-01T08:00:00.000"}});
    const qint64 byHand = fixedRow(QDate(2025, 7, 25), QString("hand-entered"), {{"deleted_at", "2025-03-06T08:00:00.000"}});

    // Of the four rows only the May one passes every condition. March is skipped, June's row was
    // deleted on 1 March, before the switch-off, and the July row, though deleted after it, has an
    // id that is no monthly registration's.
    AutoRegistrationRestoreRequest request{.fixedExpenseId = "fx-1", .cutoffMs = midnight(QDate(2025, 3, 10)),
                                           .monthlyCloudId = monthlyCloudId, .deactivatedAt = switchOff, .amount = 1000,
                                           .paymentDay = 25, .skippedMonthKeys = {"2025-03"}, .name = "Gym"};
    push.active = false;
    // March is skipped: the row dated 1 April is March's and stays deleted.
    AutoRegistrationRestoreResult result = source.restoreAutoRegisteredFromDate(request);
    EXPECT_EQ(result.restored, 1);
    EXPECT_FALSE(stored(moved).isNull("deleted_at"));
    EXPECT_TRUE(stored(later).isNull("deleted_at"));
    EXPECT_EQ(stored(later).value("is_dirty").toInt(), 1);
    EXPECT_EQ(stored(later).value("updated_at").toString(), now);
    EXPECT_FALSE(stored(deletedBefore).isNull("deleted_at"));
    EXPECT_FALSE(stored(byHand).isNull("deleted_at"));
    EXPECT_EQ(push.rowPushes(), 0);  // inactive: it waits, dirty, for the synchronisation

    // With the cut-off past 1 April, March comes back as an elapsed month.
    request.skippedMonthKeys = {};
    // The row dated 1 April now lies before the cut-off. Such a row is not restored; its month key
    // is reported in the result instead.
    request.cutoffMs = midnight(QDate(2025, 4, 2));
    push.active = true;
    result = source.restoreAutoRegisteredFromDate(request);
    // The month key is March's, taken from the registration and not from the April date. The count
    // is 0 because the May row was already live after the first call.
    EXPECT_EQ(result, (AutoRegistrationRestoreResult{{"2025-03"}, 0}));
    EXPECT_FALSE(stored(moved).isNull("deleted_at"));
}

TEST_F(ExpenseLinkedOperationsTest, RestoreFollowsTheNewSettingsWhereTheUserChangedNothing) {
    // Amount and category equal those in the snapshot of the request below, so by themselves they
    // count as unchanged by the user.
    const Row deleted{{"deleted_at", "2025-03-06T08:00:00.000"}, {"amount", 500.0}, {"categoryId", "health"}};
    // Registered on the old payment day (25); the new one, 31, is clamped to April's 30 days.
    const qint64 untouched = fixedRow(QDate(2025, 4, 25), monthlyCloudId(2025, 4), deleted);
    // Together with the store name set next, this makes the row agree with the snapshot in all
    // four values: day 25 at local midnight, amount 500, category health, store Old gym.
    database->execute("UPDATE expenses SET date = ? WHERE id = ?", {midnight(QDate(2025, 4, 25)), untouched});
    database->execute("UPDATE expenses SET store = 'Old gym' WHERE id = ?", {untouched});
    const qint64 edited = fixedRow(QDate(2025, 5, 12), monthlyCloudId(2025, 5), deleted);
    // This row differs from the snapshot in each value: 450 for 500, sport for health, My gym for
    // Old gym, and the 12th for the 25th. Each of them must survive the restore.
    database->execute("UPDATE expenses SET store = 'My gym', amount = 450, categoryId = 'sport' WHERE id = ?", {edited});

    // The snapshot holds the settings in force when the fixed expense was switched off; the other
    // fields hold the new ones. A value in a row that still equals the snapshot is replaced by the
    // new setting, and one that differs is taken as the user's and kept.
    const AutoRegistrationRestoreRequest request{
        .fixedExpenseId = "fx-1", .cutoffMs = midnight(QDate(2025, 3, 10)), .monthlyCloudId = monthlyCloudId, .categoryId = "fitness",
        .deactivatedAt = "2025-03-06T00:00:00.000", .amount = 700, .isExcludedFromBudget = true,
        .snapshot = FixedExpenseDeactivationSnapshot{500.0, QString("health"), 25, QString("Old gym")}, .paymentDay = 31, .name = "New gym"};
    EXPECT_EQ(source.restoreAutoRegisteredFromDate(request).restored, 2);
    Row row = stored(untouched);
    EXPECT_EQ(row.value("store").toString(), "New gym");
    EXPECT_EQ(row.value("amount").toDouble(), 700);
    EXPECT_EQ(row.value("categoryId").toString(), "fitness");
    EXPECT_EQ(row.value("date").toLongLong(), midnight(QDate(2025, 4, 30)));
    EXPECT_EQ(row.value("is_excluded_from_budget").toInt(), 1);
    row = stored(edited);
    EXPECT_EQ(row.value("store").toString(), "My gym");
    EXPECT_EQ(row.value("amount").toDouble(), 450);
    EXPECT_EQ(row.value("categoryId").toString(), "sport");
    EXPECT_EQ(row.value("date").toLongLong(), localMs(QDate(2025, 5, 12)));
    // The edited row is pushed too: although its values are kept, it is live again and the backend
    // has to learn that.
    EXPECT_EQ(push.rowPushes(), 2);
}

TEST_F(ExpenseLinkedOperationsTest, DeletingAFixedExpenseSplitsItsRowsAtTheNextLocalMidnight) {
    // The last millisecond before the split, so this row belongs to the part that is kept. The
    // next one is dated exactly at the split and belongs to the part that is deleted, which fixes
    // the boundary from both sides.
    const qint64 today = fixedRow(QDate(2025, 3, 10), QString("c-today"), {{"date", QDateTime(QDate(2025, 3, 10), QTime(23, 59, 59, 999)).toMSecsSinceEpoch()}});
    const qint64 tomorrow = fixedRow(QDate(2025, 3, 11), std::nullopt, {{"date", midnight(QDate(2025, 3, 11))}});
    const qint64 nextMonth = fixedRow(QDate(2025, 4, 10), QString("c-april"));
    const qint64 split = midnight(QDate(2025, 3, 11));

    push.active = false;
    // Both calls take the same instant and must share no row and miss none: dates below it are
    // unmarked, dates equal to it or later are deleted. Of the three rows that gives 1 and 2.
    EXPECT_EQ(source.unmarkFixedExpenseUntilDate("fx-1", split), 1);
    EXPECT_EQ(source.deleteByFixedExpenseIdAfterDate("fx-1", split), 2);
    const Row kept = stored(today);
    EXPECT_EQ(kept.value("is_fixed_expense").toInt(), 0);
    EXPECT_TRUE(kept.isNull("fixed_expense_id"));
    EXPECT_TRUE(kept.isNull("deleted_at"));
    EXPECT_EQ(kept.value("is_dirty").toInt(), 1);  // it reaches the backend with the next synchronisation
    EXPECT_EQ(stored(tomorrow).value("deleted_at").toString(), now);
    EXPECT_EQ(stored(tomorrow).value("cloud_id").toString().size(), 36);  // minted for its tombstone
    EXPECT_EQ(stored(nextMonth).value("deleted_at").toString(), now);
    EXPECT_EQ(tombstones(), 2);
    // The inactive session holds back row pushes only. Deletions reach the push target all the
    // same, besides being queued in pending_deletes.
    EXPECT_EQ(push.deletePushes(), 2);
    EXPECT_EQ(push.rowPushes(), 0);
}

TEST_F(ExpenseLinkedOperationsTest, BulkUpdatesMarkTheirRowsDirtyAndPushThemOnlyWhileTheSessionIsActive) {
    struct Case {
        const char* operation;
        // Runs the operation and returns the number of rows it changed; column and value then name
        // one change to look for in the row.
        std::function<int()> run;
        const char* column;
        QVariant value;
    };
    // The callbacks keep references and run only inside the loops below, after the rows have been
    // set up. The unmark case takes a date in 2026 so that both rows of March 2025 lie before it,
    // and the category move relies on food being the category insertRow gives.
    const Case cases[] = {
        {"budget exclusion", [&] { return source.updateBudgetExclusionByFixedExpenseId("fx-1", true); }, "is_excluded_from_budget", 1},
        {"unmark", [&] { return source.unmarkFixedExpenseUntilDate("fx-1", midnight(QDate(2026, 1, 1))); }, "is_fixed_expense", 0},
        {"category move", [&] { return source.updateCategoryToEtc("food", "other"); }, "categoryId", "other"},
        {"series edit", [&] { return repository.updateInstallmentGroup(7, "food", "g-1", std::nullopt, "Desk").value(); }, "store", "Desk"},
    };
    for (const bool active : {false, true}) {
        for (const Case& c : cases) {
            // Removes the rows of the previous round for good. Left in place, they could match the
            // next operation too and raise its count above 1.
            database->execute("DELETE FROM expenses");
            push.pushes.clear();
            push.active = active;
            // One row has to satisfy all four operations, so it belongs both to the fixed expense
            // fx-1 and to the instalment group g-1.
            const qint64 live = fixedRow(QDate(2025, 3, 1), QString("c-live"), {{"installment_group_id", "g-1"}});
            const qint64 gone = fixedRow(QDate(2025, 3, 2), QString("c-gone"),
                                         {{"installment_group_id", "g-1"}, {"deleted_at", "2025-03-02T00:00:00.000"}});
            // Two rows match by their keys but only the live one may be counted. The deleted one
            // must also keep its old updated_at, checked below.
            EXPECT_EQ(c.run(), 1) << c.operation;
            const Row row = stored(live);
            EXPECT_EQ(row.value(c.column), c.value) << c.operation;
            EXPECT_EQ(row.value("is_dirty").toInt(), 1) << c.operation;
            EXPECT_EQ(row.value("updated_at").toString(), now) << c.operation;
            EXPECT_EQ(stored(gone).value("updated_at").toString(), "2025-01-01T00:00:00.000") << c.operation;
            // An assertion that ends the test, because the next line reads the first recorded push
            // and needs it to exist.
            ASSERT_EQ(push.rowPushes(), active ? 1 : 0) << c.operation;
            // The pushed row already holds the new value, so it has to be read after the update,
            // not before.
            if (active) EXPECT_EQ(push.pushes[0].row.value(c.column), c.value) << c.operation;
        }
    }
}

TEST_F(ExpenseLinkedOperationsTest, SeriesEditsTouchTheMemoOnlyWhenOneIsGiven) {
    const qint64 first = instalment(1, 100, {{"memo", "note"}});
    const qint64 second = instalment(2, 100, {{"memo", "note"}});
    // The amount applies to each instalment, not to the group as a whole: both rows get 120. The
    // absent memo leaves the stored note alone.
    ASSERT_EQ(repository.updateInstallmentGroup(120, "tech", "g-1", std::nullopt, "Shop").value(), 2);
    EXPECT_EQ(stored(first).value("memo").toString(), "note");
    EXPECT_EQ(stored(second).value("amount").toDouble(), 120);
    // An empty memo is different from an absent one: it clears the column to NULL instead of
    // storing an empty text.
    ASSERT_EQ(repository.updateInstallmentGroup(120, "tech", "g-1", QString(""), "Shop").value(), 2);
    EXPECT_TRUE(stored(first).isNull("memo"));
    ASSERT_EQ(repository.updateInstallmentGroup(120, "tech", "g-1", QString("new"), "Shop").value(), 2);
    EXPECT_EQ(stored(second).value("memo").toString(), "new");

    const QList<Expense> series = repository.getByInstallmentGroupId("g-1").value();
    ASSERT_EQ(series.size(), 2);
    // The series comes back in ascending order of instalment number.
    EXPECT_EQ(series[0].installmentCurrent, 1);
    EXPECT_EQ(repository.deleteInstallmentGroup("g-1").value(), 2);
    EXPECT_EQ(tombstones(), 2);
    EXPECT_TRUE(repository.getByInstallmentGroupId("g-1").value().isEmpty());
}

TEST_F(ExpenseLinkedOperationsTest, EarlyPayoffMovesTheRemainingTotalOntoTheCurrentInstalment) {
    QList<qint64> ids;
    for (int current = 1; current <= 6; ++current) ids << instalment(current);
    push.pushes.clear();
    // Instalments 3 to 6 are still to be paid, 4 times 100, so the third becomes 400 and the 3
    // after it are deleted. The result gives the number of deleted rows first, then the total.
    EXPECT_EQ(repository.completeEarlyPayoff(3, "g-1").value(), (EarlyPayoffResult{3, 400}));
    // The list counts from 0 and the instalments from 1, so index 2 is instalment 3, and indexes 3
    // to 5 below are instalments 4 to 6.
    const Row paid = stored(ids[2]);
    EXPECT_EQ(paid.value("amount").toDouble(), 400);
    EXPECT_EQ(paid.value("is_early_payoff").toInt(), 1);
    for (int index : {3, 4, 5}) EXPECT_EQ(stored(ids[index]).value("deleted_at").toString(), now);
    for (int index : {0, 1}) EXPECT_TRUE(stored(ids[index]).isNull("deleted_at"));
    EXPECT_EQ(tombstones(), 3);
    // The paid instalment is pushed as a changed row and the three later ones as deletions; the
    // two earlier ones cause no push.
    EXPECT_EQ(push.rowPushes(), 1);
    EXPECT_EQ(push.deletePushes(), 3);

    // At the last live instalment it only sets the flag.
    push.pushes.clear();
    // The total is summed over live rows only. Instalment 3 already carries 400 and nothing live
    // follows it, so a repeated payoff gives 400 again. Counting the deleted instalments would
    // give 700.
    EXPECT_EQ(repository.completeEarlyPayoff(3, "g-1").value(), (EarlyPayoffResult{0, 400}));
    EXPECT_EQ(push.deletePushes(), 0);
}

TEST_F(ExpenseLinkedOperationsTest, EarlyPayoffWithoutALiveRowOfThatNumberWritesNothing) {
    const qint64 second = instalment(2);
    const qint64 third = instalment(3);
    instalment(1, 100, {{"deleted_at", "2025-03-01T00:00:00.000"}});
    // Compared as a whole afterwards, so even a changed stamp or dirty flag would show.
    const Row before = stored(second);
    // Instalment 1 was deleted meanwhile: the first live row (2) must not
    // take the total while being deleted as a later row.
    EXPECT_EQ(repository.completeEarlyPayoff(1, "g-1").value(), (EarlyPayoffResult{0, 0}));
    EXPECT_EQ(stored(second), before);
    EXPECT_TRUE(stored(third).isNull("deleted_at"));
    // An unknown group is no failure either: the call succeeds with zeros.
    EXPECT_EQ(repository.completeEarlyPayoff(1, "no-series").value(), (EarlyPayoffResult{0, 0}));
    EXPECT_TRUE(push.pushes.empty());
}

TEST_F(ExpenseLinkedOperationsTest, ImportDedupReadsContentRowsAndCloudIdsOfEveryState) {
    const qint64 from = localMs(QDate(2025, 3, 1), QTime(0, 0));
    const qint64 to = localMs(QDate(2025, 4, 1), QTime(0, 0));
    insertRow("Mart", localMs(QDate(2025, 3, 5)), {{"cloud_id", "c-mart"}});
    insertRow("Mart", localMs(QDate(2025, 3, 6)), {{"cloud_id", "c-deleted"}, {"deleted_at", "2025-03-07T00:00:00.000"}});
    insertRow("Cafe", localMs(QDate(2025, 3, 6)));
    insertRow("Mart", localMs(QDate(2025, 4, 1)));  // the end is exclusive

    // An empty list of stores means no rows, not rows of every store.
    EXPECT_TRUE(repository.getContentRowsForImportDedup(from, {}, to).value().isEmpty());
    // Naming a store twice must not return its rows twice: two rows match, not four.
    const QList<ImportDedupRow> marts = repository.getContentRowsForImportDedup(from, {"Mart", "Mart"}, to).value();
    ASSERT_EQ(marts.size(), 2);
    // Deleted rows are included and flagged as such, so an import can recognise an expense the
    // user has already removed. The rows come in order of date, which puts the one of 6 March
    // second; 1000 is the amount insertRow gives.
    EXPECT_EQ(marts[1], (ImportDedupRow{1000.0, QString("c-deleted"), localMs(QDate(2025, 3, 6)), true, "Mart"}));
    EXPECT_EQ(repository.getExistingCloudIdsForImport({"c-mart", "c-deleted", "unknown"}).value(), (QSet<QString>{"c-mart", "c-deleted"}));
    EXPECT_TRUE(repository.getExistingCloudIdsForImport({}).value().isEmpty());
    // A window holding a small share of the rows is read through the date
    // index, a large one straight through the table: the same rows either way.
    database->transaction([&] {
        // The window holds 3 of the 4 rows before this and 3 of 44 after it. The comparison below
        // covers order as well as content.
        for (int i = 0; i < 40; ++i) insertRow("Mart", localMs(QDate(2025, 5, 1 + i % 28)));
    });
    EXPECT_EQ(repository.getContentRowsForImportDedup(from, {"Mart"}, to).value(), marts);

    // A table of an older file whose store may be NULL: the empty store finds those rows too.
    database->exec("DROP TABLE expenses; CREATE TABLE expenses (id INTEGER PRIMARY KEY, store TEXT, amount REAL, date INTEGER, "
                   "cloud_id TEXT, deleted_at TEXT)");
    // A NULL store cannot equal an empty text in SQL, so a plain comparison or list lookup would
    // miss the first of these rows.
    database->execute("INSERT INTO expenses (store, amount, date, cloud_id) VALUES (NULL, 5, ?, 'c-null'), ('', 6, ?, NULL)",
                      {localMs(QDate(2025, 3, 8)), localMs(QDate(2025, 3, 9))});
    const QList<ImportDedupRow> empty = repository.getContentRowsForImportDedup(from, {""}, to).value();
    ASSERT_EQ(empty.size(), 2);
    // A NULL store is returned as an empty text, while a NULL cloud id stays absent, as the next
    // row shows.
    EXPECT_EQ(empty[0], (ImportDedupRow{5.0, QString("c-null"), localMs(QDate(2025, 3, 8)), false, ""}));
    EXPECT_EQ(empty[1], (ImportDedupRow{6.0, std::nullopt, localMs(QDate(2025, 3, 9)), false, ""}));
    // Only rows of the amounts asked for: the others are passed over as they are read.
    const auto six = [](double amount) { return amount == 6.0; };
    EXPECT_EQ(repository.getContentRowsOfAmountsForImportDedup(from, {""}, to, six).value(), QList<ImportDedupRow>{empty[1]});
}

TEST_F(ExpenseLinkedOperationsTest, ImportUndoRemovesRowsInChunksAndQueuesADeletionForEachOfThem) {
    QList<qint64> ids;
    database->transaction([&] {
        // Odd rows are dirty and even ones clean, so the expected 1200 deletions show that the
        // flag makes no difference.
        for (int i = 0; i < 1200; ++i)
            ids << insertRow("Row", localMs(QDate(2025, 3, 1)), {{"cloud_id", QString("c-" + QString::number(i))}, {"is_dirty", i % 2}});
    });
    const qint64 other = insertRow("Kept", localMs(QDate(2025, 3, 1)));
    ids << 999999;  // not there
    // A statement of more than 500 values would fail now.
    sqlite3_limit(database->handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 500);
    // The 1201 ids need at least three statements under the limit of 500. The count is of rows
    // removed, so the id that does not exist adds nothing.
    EXPECT_EQ(repository.deleteAllForImportUndo(ids).value(), 1200);
    // Counted without regard to deleted_at: undoing an import removes the rows themselves instead
    // of marking them deleted.
    EXPECT_EQ(database->queryValue("SELECT COUNT(*) FROM expenses").toInt(), 1);
    EXPECT_TRUE(database->queryFirst("SELECT 1 FROM expenses WHERE id = ?", {other}));
    EXPECT_EQ(tombstones(), 1200);  // sent or not: a push may have landed unanswered
    // The session is active here, yet nothing is pushed directly: the deletions only wait in the
    // queue.
    EXPECT_TRUE(push.pushes.empty());
    EXPECT_EQ(repository.deleteAllForImportUndo({}).value(), 0);
}

TEST_F(ExpenseLinkedOperationsTest, ImportUndoQueuesEveryRowWithACloudIdDirtyOrNot) {
    // Pushed, then edited: dirty again, while the backend holds the earlier state.
    const qint64 edited = insertRow("Edited", localMs(QDate(2025, 3, 1)),
                                    {{"cloud_id", QString("c-edited")}, {"is_dirty", 1}, {"created_at", QString("2025-03-01T10:00:00.000")},
                                     {"updated_at", QString("2025-03-02T10:00:00.000")}});
    const qint64 fresh = insertRow("Fresh", localMs(QDate(2025, 3, 1)),
                                   {{"cloud_id", QString("c-fresh")}, {"is_dirty", 1}, {"created_at", QString("2025-03-01T10:00:00.000")},
                                    {"updated_at", QString("2025-03-01T10:00:00.000")}});
    // Never changed since it was stored, but a push of it may have landed
    // without its answer: queued too.
    const qint64 noCloudId = insertRow("Local", localMs(QDate(2025, 3, 1)), {{"is_dirty", 1}});
    // All three rows are removed but only two deletions are queued: a row without a cloud id has
    // nothing to be deleted by at the backend.
    EXPECT_EQ(repository.deleteAllForImportUndo({edited, fresh, noCloudId}).value(), 3);
    EXPECT_EQ(database->queryValue("SELECT group_concat(cloud_id, ',') FROM (SELECT cloud_id FROM pending_deletes ORDER BY cloud_id)").toString(),
              "c-edited,c-fresh");
}

// The chunk's rows are queued together: a deletion already waiting counts
// one more try, as a single one does; a new one carries the clock's time.
TEST_F(ExpenseLinkedOperationsTest, ImportUndoCountsAnotherTryForADeletionAlreadyQueued) {
    const qint64 queued = insertRow("Queued", localMs(QDate(2025, 3, 1)), {{"cloud_id", QString("c-queued")}});
    const qint64 fresh = insertRow("Fresh", localMs(QDate(2025, 3, 1)), {{"cloud_id", QString("c-fresh")}});
    // This entry stands for an earlier try. Its creation time of 1 must survive, and its count
    // must go from 2 to 3.
    database->execute("INSERT INTO pending_deletes (cloud_table, cloud_id, created_at, retry_count) VALUES ('sync_expenses', 'c-queued', 1, 2)");
    // Same cloud id as the second expense, but under another table: entries are told apart by
    // table and id together.
    database->execute("INSERT INTO pending_deletes (cloud_table, cloud_id, created_at, retry_count) VALUES ('sync_incomes', 'c-fresh', 1, 5)");
    EXPECT_EQ(repository.deleteAllForImportUndo({queued, fresh}).value(), 2);
    const auto queueOf = [&](const QString& cloudId) {
        return *database->queryFirst("SELECT created_at, retry_count FROM pending_deletes WHERE cloud_table = 'sync_expenses' AND cloud_id = ?",
                                     {cloudId});
    };
    EXPECT_EQ(queueOf("c-queued").value("created_at").toLongLong(), 1);
    EXPECT_EQ(queueOf("c-queued").value("retry_count").toInt(), 3);
    EXPECT_EQ(queueOf("c-fresh").value("created_at").toLongLong(), clock.nowMillisecondsSinceEpoch());
    EXPECT_EQ(queueOf("c-fresh").value("retry_count").toInt(), 0);
    // Another table's deletion of the same id is not touched.
    EXPECT_EQ(database->queryValue("SELECT retry_count FROM pending_deletes WHERE cloud_table = 'sync_incomes'").toInt(), 5);
}

TEST_F(ExpenseLinkedOperationsTest, LinkedOperationFailuresCarryTheirTexts) {
    // The database callback returns a null pointer, so each operation has to turn the missing
    // database into a failure result.
    ExpenseRepositoryImpl broken{std::make_shared<ExpenseDataSource>(
        ExpenseDataSource::Dependencies{.database = [] { return std::shared_ptr<Database>(); }})};
    // The operations return results of different types. This drops the value and keeps the
    // failure, so that one table of cases can hold them all.
    auto voided = [](auto result) { return result.isSuccess() ? Result<void>(ok()) : Result<void>(result.failure()); };
    struct Case {
        std::function<Result<void>()> run;
        QString message;
        // Marks the second of two kinds of failure: the cause is appended to the message and no
        // exception is attached. In the first kind the message is fixed and the cause travels as
        // the exception.
        bool textStyle = false;
    };
    const Case cases[] = {
        {[&] { return voided(broken.getByInstallmentGroupId("g")); }, "Failed to fetch installment group"},
        {[&] { return voided(broken.updateInstallmentGroup(1, "c", "g", std::nullopt, "s")); }, "Failed to update installment group"},
        {[&] { return voided(broken.deleteInstallmentGroup("g")); }, "Failed to delete installment group"},
        {[&] { return voided(broken.completeEarlyPayoff(1, "g")); }, "Failed to process early payoff"},
        {[&] { return voided(broken.getAutoRegisteredMonthsForFixed("f")); }, "Failed to fetch registered months"},
        {[&] { return voided(broken.getAllCloudIdsForFixed("f")); }, "Failed to fetch cloud ids"},
        {[&] { return voided(broken.softDeleteAutoRegisteredFromDate("f", 0, monthlyCloudId)); }, "Failed to cancel future auto-registrations"},
        {[&] { return voided(broken.restoreAutoRegisteredFromDate({})); }, "Failed to restore auto-registrations"},
        {[&] { return voided(broken.updateBudgetExclusionByFixedExpenseId("f", true)); }, "Failed to update budget exclusion status"},
        {[&] { return voided(broken.deleteByFixedExpenseIdAfterDate("f", 0)); }, "Failed to delete future expenses"},
        {[&] { return voided(broken.unmarkFixedExpenseUntilDate("f", 0)); }, "Failed to unmark fixed expense flag"},
        {[&] { return voided(broken.updateCategoryToEtc("a", "b")); }, "Failed to update category"},
        {[&] { return voided(broken.getContentRowsForImportDedup(0, {"s"}, 1)); }, "Failed to load content rows for dedup: ", true},
        {[&] { return voided(broken.getExistingCloudIdsForImport({"c"})); }, "Failed to check existing cloud ids: ", true},
        {[&] { return voided(broken.deleteAllForImportUndo({1})); }, "Failed to undo import: ", true},
    };
    for (const Case& c : cases) {
        const Result<void> result = c.run();
        // Checked first and ending the test, since the message and exception below are only
        // meaningful for a failure.
        ASSERT_TRUE(result.isFailure()) << c.message.toStdString();
        if (c.textStyle) EXPECT_EQ(result.message(), c.message + "the local database is not open");
        else EXPECT_EQ(result.message(), c.message);
        EXPECT_EQ(bool(result.exception()), !c.textStyle) << c.message.toStdString();
    }
}

}  // namespace
}  // namespace quillet::test
