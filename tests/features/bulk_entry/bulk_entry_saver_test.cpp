/*
 * Runs bulk saves against a real expense database, an income list in memory and a target that
 * counts pushes, then compares the returned outcome with what was stored. Rows go in as pairs of a
 * key and the grid's texts, and the outcome names saved and failed rows by those keys. The last
 * two tests use enough rows to make the saver work in chunks, where a refused row must not take
 * its neighbours along and the writes happen on another connection.
 */
#include "features/expense/expense_store_test_env.h"

#include "features/expense/data/expense_repository_impl.h"
#include "features/bulk_entry/domain/bulk_entry_saver.h"
#include "features/bulk_entry/presentation/bulk_expense_texts.h"
#include "features/income/domain/income_repository.h"
#include "platform/clock/fake_clock.h"
#include "support/scoped_language.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>

namespace quillet::test {
namespace {

// Incomes kept in memory until the income store exists.
struct MemoryIncomeRepository : IncomeRepository {
    QList<Income> saved;
    Result<QString> save(const Income& income) override {
        Income stored = income;
        // The number comes from the list's size before the append, so the first income gets
        // "income-1".
        stored.id = QStringLiteral("income-%1").arg(saved.size() + 1);
        saved.append(stored);
        return Success<QString>{stored.id};
    }
};

Category category(const char* id) {
    Category c;
    c.id = QString::fromLatin1(id);
    c.name = c.id;
    return c;
}

BulkExpenseRow row(const char* date, const char* amount, const char* store = "", BulkEntryType type = BulkEntryType::expense) {
    BulkExpenseRow r;
    r.type = type;
    r.dateText = QString::fromUtf8(date);
    r.amountText = QString::fromUtf8(amount);
    r.storeText = QString::fromUtf8(store);
    return r;
}

class BulkEntrySaverTest : public ExpenseStoreTest {
protected:
    // Keys are list positions plus one, so rows[7] has key 8; the expectations on savedRowKeys and
    // failures rely on this.
    QList<std::pair<qint64, BulkExpenseRow>> keyed(const QList<BulkExpenseRow>& rows) {
        QList<std::pair<qint64, BulkExpenseRow>> out;
        for (int i = 0; i < rows.size(); ++i) out.append({i + 1, rows[i]});
        return out;
    }
    int expenseCount() { return database->queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses")).toInt(); }

    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    // Declared before expenses, so it is destroyed after the store whose dependency hands out its
    // address.
    RecordingPushTarget push;
    std::shared_ptr<ExpenseRepository> expenses = std::make_shared<ExpenseRepositoryImpl>(std::make_shared<ExpenseDataSource>(
        ExpenseDataSource::Dependencies{.pushTarget = [this] { return &push; }}));
    std::shared_ptr<MemoryIncomeRepository> incomes = std::make_shared<MemoryIncomeRepository>();
};

TEST_F(BulkEntrySaverTest, StoresEachRowAsTheGridShowsIt) {
    // The summary compared below is Korean, so the language has to stay set until that check.
    ScopedLanguage korean(AppLanguage::Korean);
    BulkExpenseRow named = row("2025-01-15 10:30", "12,500.5원", "마트");
    named.categoryId = QStringLiteral("food");
    named.memoText = QStringLiteral("장보기");
    BulkExpenseRow byCategory = row("01/15/1999", "3000");
    byCategory.categoryText = QStringLiteral("모름");
    BulkExpenseRow income = row("2025-01-20", "3000000", "회사", BulkEntryType::income);
    income.categoryId = QStringLiteral("salary");

    BulkEntrySaver saver(expenses, incomes);
    const BulkSaveOutcome outcome = awaitTask(
        saver.save(keyed({named, byCategory, row("2025-01-16", "100"), income}), {category("food"), category("other")}));
    EXPECT_EQ(outcome.saved, 4);
    EXPECT_EQ(outcome.failed, 0);
    // saved counts both kinds of row, and incomesSaved is the part that went to the income
    // repository: 4 saved with 1 income leaves the 3 expenses of the summary.
    EXPECT_EQ(outcome.incomesSaved, 1);
    EXPECT_EQ(outcome.savedRowKeys, (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(bulk_texts::saveSummary(outcome), "지출 3건·수입 1건 저장 완료");

    const QList<Expense> stored = expenses->getAll().value();
    ASSERT_EQ(stored.size(), 3);
    QHash<QString, Expense> byStore;
    for (const Expense& e : stored) byStore.insert(e.store, e);
    EXPECT_DOUBLE_EQ(byStore["마트"].amount, 12500.5);
    EXPECT_EQ(byStore["마트"].categoryId, "food");
    EXPECT_EQ(byStore["마트"].memo, QStringLiteral("장보기"));
    EXPECT_EQ(byStore["마트"].date, QDateTime(QDate(2025, 1, 15), QTime(10, 30)).toMSecsSinceEpoch());
    EXPECT_EQ(byStore["모름"].categoryId, "other");  // the store falls back to the category text
    // The text says 1999 but the expected year is 2026, the fixture clock's; only month and day
    // come from "01/15/1999".
    EXPECT_EQ(byStore["모름"].date, QDateTime(QDate(2026, 1, 15), QTime(0, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(byStore["기타"].memo, std::nullopt);
    EXPECT_FALSE(byStore["기타"].isFixedExpense);
    ASSERT_EQ(incomes->saved.size(), 1);
    EXPECT_EQ(incomes->saved[0].source, QStringLiteral("회사"));
    EXPECT_EQ(incomes->saved[0].categoryId, QStringLiteral("salary"));
    EXPECT_EQ(incomes->saved[0].memo, std::nullopt);
    // One push for each stored expense; the income goes to its own repository and adds none.
    EXPECT_EQ(push.rowPushes(), 3);
}

TEST_F(BulkEntrySaverTest, CountsFailuresAndReportsProgressEveryTenRows) {
    ScopedLanguage korean(AppLanguage::Korean);
    // The trigger makes SQLite itself refuse one store name. ABORT undoes the failing insert and
    // gives "refused" back as the error text.
    database->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON expenses WHEN NEW.store = 'FAIL' "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QList<BulkExpenseRow> rows;
    for (int i = 0; i < 25; ++i) rows.append(row("2025-01-15", "1000", i == 7 ? "FAIL" : "가게"));
    rows.append(row("2025-01-15", "1000", "수입", BulkEntryType::income));
    QList<int> progress;
    BulkEntrySaver noIncomes(expenses, nullptr);
    const BulkSaveOutcome outcome = awaitTask(noIncomes.save(keyed(rows), {category("food")}, [&](int saved) { progress << saved; }));
    // The 26 rows bring reports at 10 and 20 and no closing one for the remainder.
    EXPECT_EQ(progress, (QList<int>{10, 20}));
    EXPECT_EQ(outcome.saved, 24);
    EXPECT_EQ(outcome.failed, 2);  // the refused expense and the income without a store
    EXPECT_FALSE(outcome.savedRowKeys.contains(8));
    EXPECT_EQ(bulk_texts::saveSummary(outcome), "24건 저장 완료, 2건 실패");
    EXPECT_EQ(expenseCount(), 24);
    // With no "other" category in the list, the default here is food.
    EXPECT_EQ(BulkEntrySaver::defaultExpenseCategoryId({category("food"), category("cafe")}), "food");
}

// Large saves go a chunk per transaction; a refused chunk is stored again row
// by row, so one bad row among good ones fails alone, with the store's words.
TEST_F(BulkEntrySaverTest, ABadRowInALargeSaveFailsAloneAndTheRestIsStored) {
    database->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON expenses WHEN NEW.store = 'FAIL' "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QList<BulkExpenseRow> rows;
    for (int i = 0; i < 1203; ++i) rows.append(row("2025-01-15", "1000", i == 700 ? "FAIL" : "가게"));
    // Inserting at 300 moves the FAIL row from index 700 to 701, which is key 702. The second
    // insert, at 900, lies behind it and gets key 901 itself. That makes 1,205 rows: 1,203 saved
    // and 2 failed.
    rows.insert(300, row("2025-01-20", "5000", "회사", BulkEntryType::income));  // splits the first run
    rows.insert(900, row("not a date", "1000", "가게"));
    QList<int> progress;
    BulkEntrySaver saver(expenses, incomes);
    const BulkSaveOutcome outcome = awaitTask(saver.save(keyed(rows), {category("food")}, [&](int saved) { progress << saved; }));
    EXPECT_EQ(outcome.saved, 1203);  // 1,202 expenses and the income
    EXPECT_EQ(outcome.incomesSaved, 1);
    ASSERT_EQ(outcome.failures.size(), 2);
    EXPECT_EQ(outcome.failures[0].rowKey, 702);  // grid order: the refused expense, then the bad date
    EXPECT_TRUE(outcome.failures[0].message.contains(QStringLiteral("refused"))) << outcome.failures[0].message.toStdString();
    EXPECT_EQ(outcome.failures[1].rowKey, 901);
    EXPECT_EQ(outcome.failures[1].message, QStringLiteral("Invalid date: not a date"));
    EXPECT_EQ(expenseCount(), 1202);
    // Good rows from the refused chunk are stored again one by one, yet each may be pushed only
    // once, so pushes must equal stored expenses.
    EXPECT_EQ(push.rowPushes(), 1202);
    EXPECT_EQ(outcome.savedRowKeys.size(), 1203);
    EXPECT_TRUE(std::is_sorted(outcome.savedRowKeys.begin(), outcome.savedRowKeys.end()));
    ASSERT_FALSE(progress.isEmpty());
    // Reports may repeat a number but must not go back; the last one is 1,200, although 1,203 rows
    // are saved.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.last(), 1200);
}

// The chunks commit on the database worker's connection: the window's
// connection writes none of the rows, yet reads them all at once after the
// save, in grid order, each pushed once from the window's thread.
TEST_F(BulkEntrySaverTest, ChunksAreCommittedOffTheWindowsConnection) {
    QList<BulkExpenseRow> rows;
    // The temporary UTF-8 bytes live until the end of this statement and row() copies them into a
    // QString, so no dangling pointer is left in the row.
    for (int i = 0; i < 300; ++i) rows.append(row("2025-01-15", "1000", QStringLiteral("가게 %1").arg(i).toUtf8().constData()));
    // This counts the rows that one connection has inserted, updated or deleted since it was
    // opened. An unchanged count with 300 new rows in the table means that another connection
    // wrote them.
    const qint64 writtenBefore = sqlite3_total_changes64(database->handle());
    BulkEntrySaver saver(expenses, incomes);
    const BulkSaveOutcome outcome = awaitTask(saver.save(keyed(rows), {category("food")}));
    EXPECT_EQ(outcome.saved, 300);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(sqlite3_total_changes64(database->handle()), writtenBefore);
    // Sorting by id shows the order of insertion, and with it whether the chunks kept the order of
    // the grid.
    const QList<Row> stored = database->query(QStringLiteral("SELECT store FROM expenses ORDER BY id"));
    ASSERT_EQ(stored.size(), 300);
    for (int i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i].value(QStringLiteral("store")).toString(), QStringLiteral("가게 %1").arg(i));
    EXPECT_EQ(push.rowPushes(), 300);
}

}  // namespace
}  // namespace quillet::test
