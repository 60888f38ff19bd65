/*
 * Checks the export of a shared ledger to an XLSX workbook, from stored rows to the file the user
 * saves. The first fixture fills a mirror database with three ledgers, runs the export service and
 * reads the bytes back through XlsxReader, so most checks look at the finished sheets instead of
 * the service's inner values. The second fixture builds on it and runs the whole user flow with a
 * window, scripted file dialogs and recorded analytics. Dates and file names depend on the fake
 * clock and the local time zone, and expected counts depend on the rows SetUp inserts.
 */
#include "base/error.h"
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/expense/fake_file_dialogs.h"
#include "features/shared_ledger/domain/shared_ledger_export_service.h"
#include "features/shared_ledger/presentation/desktop/deleted_shared_ledger_group_tile.h"
#include "features/shared_ledger/presentation/shared_ledger_export_flow.h"
#include "l10n/app_localizations.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "platform/xlsx/xlsx_reader.h"
#include "support/await_task.h"
#include "support/database_test_env.h"
#include "support/file_bytes.h"
#include "support/recorded_analytics.h"
#include "support/scoped_language.h"
#include "support/temp_dir.h"
#include "widgets/snack_message.h"

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quillet {
namespace {

using test::awaitTask;

// The QDateTime is built in local time, so the milliseconds shift with the machine's zone while
// the exported text stays the same: (2025, 3, 4, 9, 5) comes back as "2025-03-04 09:05". Noon is
// the default, so rows given only a day share one time on that day.
qint64 exportMillis(int year, int month, int day, int hour = 12, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch();
}

// Returns the first match from the top, header row included, or null. The pointer leads into the
// sheet's own rows, so the workbook has to outlive it.
const XlsxRow* rowWithText(const XlsxSheet& sheet, int column, const QString& text) {
    for (const XlsxRow& row : sheet.rows)
        if (row.cell(column).text == text) return &row;
    return nullptr;
}

// A mirror of about fifty rows: "family" with expenses over four months in
// three categories (one of them deleted) and incomes; "solo" with expenses
// only; "archived" with a deleted row of every kind beside live ones.
class SharedLedgerExportTest : public ::testing::Test {
protected:
    // Later tests count on these exact rows. A row added to "family" changes the expected totals
    // of 40 expenses, 7 incomes, 2 live categories and 1 budget.
    void SetUp() override {
        db = awaitTask(ExpenseDatabase::instance().database());
        group("family", "Family", "active");
        category("family", "food", "Food", 1, 300000);
        category("family", "cafe", "Cafe", 2, QVariant());
        // The last argument is deleted_at, so this category is left out of the category sheet
        // while every third expense below still points to it.
        category("family", "old", "Old", 3, QVariant(), "2025-01-20T09:00:00");
        budget("family", 2000000, QVariant());
        incomeCategory("family", "salary", "Salary");
        const char* categories[] = {"food", "cafe", "old"};
        // The index spreads rows over months, days and categories at once. For i = 2 the month is
        // 13, which becomes January 2025, day 3, with amount 1000 * 3 and category "old". Days
        // stop at 27, so each date is valid in February too.
        for (int i = 0; i < 40; ++i) {
            const int month = 11 + i % 4;  // November to February
            expense("family", exportMillis(month > 12 ? 2025 : 2024, month > 12 ? month - 12 : month, 1 + i % 27),
                    1000.0 * (i + 1), categories[i % 3], QStringLiteral("Store %1").arg(i));
        }
        for (int i = 0; i < 6; ++i)
            income("family", exportMillis(2025, 1 + i % 2, 25 - i), 500000.0 + i, "salary", QStringLiteral("Work %1").arg(i));
        // No income category "gone" exists in this ledger, which makes this the row that needs the
        // fallback category name.
        income("family", exportMillis(2025, 2, 3), 1000.0, "gone", QStringLiteral("Lost category"));

        group("solo", "Solo", "active");
        category("solo", "food", "Food", 1, QVariant());
        expense("solo", exportMillis(2025, 2, 1), 500.0, "food", QStringLiteral("Bakery"));

        // The group and its budget carry the same deletion time, but the live expense, income and
        // category keep a null deleted_at. An export can therefore tell a deleted ledger from
        // deleted rows within it.
        group("archived", "Trip", "deleted", "2025-02-28T10:15:00", "2025-03-30T10:15:00");
        category("archived", "food", "Food", 1, QVariant());
        category("archived", "gone", "Souvenirs", 2, QVariant(), "2025-02-20T08:00:00");
        budget("archived", 100000, "2025-02-28T10:15:00");
        expense("archived", exportMillis(2025, 2, 10), 3000.0, "food", QStringLiteral("Live"));
        expense("archived", exportMillis(2025, 2, 11), 4000.0, "gone", QStringLiteral("Dropped"), "2025-02-27T18:30:00");
        income("archived", exportMillis(2025, 2, 1), 7000.0, QVariant(), QStringLiteral("Live income"));
        income("archived", exportMillis(2025, 2, 2), 8000.0, QVariant(), QStringLiteral("Dropped income"),
               "2025-02-27T18:31:00");
    }

    // A default QVariant is bound as SQL NULL, so a group without the last two arguments counts as
    // never deleted and has no purge time.
    void group(const QString& id, const QString& name, const QString& status, const QVariant& deletedAt = {},
               const QVariant& purgeAfter = {}) {
        db->execute(QStringLiteral("INSERT INTO shared_groups (id, name, owner_user_id, status, deleted_at, purge_after_at) "
                                   "VALUES (?, ?, 'owner-1', ?, ?, ?)"),
                    {id, name, status, deletedAt, purgeAfter});
    }
    void category(const QString& groupId, const QString& id, const QString& name, int order, const QVariant& budgetAmount,
                  const QVariant& deletedAt = {}) {
        db->execute(QStringLiteral("INSERT INTO shared_categories (id, group_id, name, emoji, sortOrder, budget_amount, "
                                   "deleted_at) VALUES (?, ?, ?, '🍚', ?, ?, ?)"),
                    {id, groupId, name, order, budgetAmount, deletedAt});
    }
    void incomeCategory(const QString& groupId, const QString& id, const QString& name) {
        db->execute(QStringLiteral("INSERT INTO shared_income_categories (id, group_id, name) VALUES (?, ?, ?)"),
                    {id, groupId, name});
    }
    // The start day is 25, and the last-day flag is stored as the text 'true', not as a number.
    // The budget sheet check relies on both, expecting 25 and 1.
    void budget(const QString& groupId, qint64 monthly, const QVariant& deletedAt) {
        db->execute(QStringLiteral("INSERT INTO shared_budgets (group_id, monthly_budget, income, fixed_expenses, start_day, "
                                   "use_last_day_of_month, deleted_at) VALUES (?, ?, 3000000, 250000, 25, 'true', ?)"),
                    {groupId, monthly, deletedAt});
    }
    // The amount is a QVariant so that the caller picks the stored type. The row id must be read
    // straight after the insert, as the next insert replaces it; callers use it to update columns
    // this helper does not set.
    qint64 expense(const QString& groupId, qint64 date, const QVariant& amount, const QString& categoryId,
                   const QString& store, const QVariant& deletedAt = {}) {
        db->execute(QStringLiteral("INSERT INTO shared_expenses (group_id, shared_category_id, created_by_user_id, store, "
                                   "amount, date, memo, deleted_at) VALUES (?, ?, 'user-7', ?, ?, ?, 'note', ?)"),
                    {groupId, categoryId, store, amount, date, deletedAt});
        return db->lastInsertRowId();
    }
    void income(const QString& groupId, qint64 date, double amount, const QVariant& categoryId, const QString& source,
                const QVariant& deletedAt = {}) {
        db->execute(QStringLiteral("INSERT INTO shared_incomes (group_id, shared_income_category_id, created_by_user_id, "
                                   "amount, date, source, deleted_at) VALUES (?, ?, 'user-8', ?, ?, ?, ?)"),
                    {groupId, categoryId, amount, date, source, deletedAt});
    }

    // The labels are built while the scoped language is in force and are returned by value. Once
    // this returns the scope has ended, so an export in another language gets its words from these
    // labels alone.
    static SharedLedgerExportLocalizedStrings labelsIn(AppLanguage language) {
        test::ScopedLanguage scoped(language);
        return buildSharedLedgerExportLocalizedStrings(AppLocalizations::of());
    }
    // Makes the full round trip: the service writes bytes and the reader parses them again. If
    // parsing fails, the failure is recorded and an empty workbook comes back, which makes the
    // lookups below report missing sheets instead of stopping the test run.
    XlsxWorkbook exportWorkbook(const QString& groupId, bool includeDeleted, const QString& callerName = QStringLiteral("Caller"),
                                AppLanguage language = AppLanguage::English) {
        const SharedLedgerExportService service(ExpenseDatabase::instance());
        const QByteArray bytes = awaitTask(service.exportToBytes(groupId, callerName, includeDeleted, labelsIn(language)));
        Result<XlsxWorkbook> workbook = XlsxReader::read(bytes);
        EXPECT_TRUE(workbook.isSuccess()) << workbook.message().toStdString();
        return workbook.isSuccess() ? workbook.value() : XlsxWorkbook{};
    }
    static QStringList sheetNames(const XlsxWorkbook& workbook) {
        QStringList names;
        for (const XlsxSheet& sheet : workbook.sheets) names << sheet.name;
        return names;
    }
    // Returns a reference into the given workbook, so a caller that keeps it must keep the
    // workbook as well. The static empty sheet gives a missing name something valid to refer to
    // after the failure is recorded.
    static const XlsxSheet& sheet(const XlsxWorkbook& workbook, const QString& name) {
        for (const XlsxSheet& found : workbook.sheets)
            if (found.name == name) return found;
        static const XlsxSheet none;
        ADD_FAILURE() << "no sheet " << name.toStdString();
        return none;
    }
    // The summary's value of the row with that label.
    static XlsxCell summaryValue(const XlsxWorkbook& workbook, const QString& label) {
        // Labels stand in column 0 and values in column 1. They are matched by their English text,
        // so this works on workbooks exported with English labels. A label that is not found gives
        // a default cell, not a failure.
        const XlsxRow* row = rowWithText(sheet(workbook, QStringLiteral("Summary")), 0, label);
        return row ? row->cell(1) : XlsxCell{};
    }

    // Members are destroyed in reverse order, so the database handle is released before the
    // environment it was opened in.
    test::DatabaseTestEnv env;
    // The fixed time shows up twice in the expectations: to the minute as "2025-03-04 09:05" in
    // the summary and to the second as 20250304_090506 in file names.
    FakeClock clock{QDateTime(QDate(2025, 3, 4), QTime(9, 5, 6))};
    std::shared_ptr<Database> db;
};

TEST_F(SharedLedgerExportTest, SheetsStandInOrderAndTheIncomeSheetOnlyWithIncomes) {
    const XlsxWorkbook solo = exportWorkbook(QStringLiteral("solo"), false);
    EXPECT_EQ(sheetNames(solo), QStringList({"Summary", "Expenses", "Categories", "Budget"}));
    EXPECT_EQ(summaryValue(solo, "Income entries").number, 0);
    // Comparing the number with 0 is not enough, since the cell's kind is what shows that a zero
    // was really written for a ledger without incomes.
    EXPECT_EQ(summaryValue(solo, "Income entries").kind, XlsxCell::Kind::number);

    // The spaces around the id must not matter: the rows are still found, and the summary shows
    // the id without them.
    const XlsxWorkbook family = exportWorkbook(QStringLiteral("  family  "), false);
    EXPECT_EQ(sheetNames(family), QStringList({"Summary", "Expenses", "Income", "Categories", "Budget"}));
    // Where the counts come from: 40 expenses from the loop, 6 incomes plus the one with the lost
    // category, 3 categories less the deleted one, and 1 budget row.
    const struct {
        const char* label;
        double count;
    } counts[] = {{"Expense count", 40}, {"Income entries", 7}, {"Category count", 2}, {"Budget row count", 1}};
    for (const auto& count : counts) EXPECT_EQ(summaryValue(family, count.label).number, count.count) << count.label;
    // The stored group name wins over the "Caller" name that exportWorkbook passes by default.
    EXPECT_EQ(summaryValue(family, "Separate ledger name").text, "Family");
    EXPECT_EQ(summaryValue(family, "Separate ledger ID").text, "family");  // trimmed
    EXPECT_EQ(summaryValue(family, "Status").text, "active");
    EXPECT_TRUE(summaryValue(family, "Deleted at").isEmpty());
    EXPECT_EQ(summaryValue(family, "Exported at").text, "2025-03-04 09:05");
    EXPECT_EQ(sheet(family, "Summary").rows.size(), 12);  // header and eleven rows

    // Headers in row 0, rows newest first.
    const XlsxSheet& expenses = sheet(family, "Expenses");
    ASSERT_EQ(expenses.rows.size(), 41);
    EXPECT_EQ(expenses.rows[0].cell(0).text, "Date");
    EXPECT_EQ(expenses.rows[0].cell(9).text, "Deleted at");
    // Starts at 2 so that row 1 is the first data row compared against and the header stays out.
    // The texts run from year down to minute with fixed widths, so comparing them as strings also
    // compares them in time.
    for (int i = 2; i < expenses.rows.size(); ++i)
        EXPECT_GE(expenses.rows[i - 1].cell(0).text, expenses.rows[i].cell(0).text) << "row " << i;
    const XlsxSheet& categories = sheet(family, "Categories");
    // The header and two rows, in sortOrder: Food with 1, then Cafe with 2. "Old" has 3 but is
    // deleted.
    ASSERT_EQ(categories.rows.size(), 3);
    EXPECT_EQ(categories.rows[1].cell(1).text, "Food");
    EXPECT_EQ(categories.rows[1].cell(3).number, 300000);
    EXPECT_TRUE(categories.rows[2].cell(3).isEmpty());  // no category budget
    const XlsxSheet& budget = sheet(family, "Budget");
    ASSERT_EQ(budget.rows.size(), 2);
    EXPECT_EQ(budget.rows[1].cell(0).number, 2000000);
    EXPECT_EQ(budget.rows[1].cell(3).number, 25);
    EXPECT_EQ(budget.rows[1].cell(4).number, 1);  // "true"
}

// Each case is stored as its own expense with a distinct store name, because the store column is
// how its row is found again in the exported sheet.
TEST_F(SharedLedgerExportTest, CellsFollowTheStoredValues) {
    const qint64 whole = expense("family", exportMillis(2025, 3, 1, 8, 30), 12.0, "food", "Whole");
    expense("family", exportMillis(2025, 3, 1), 12.5, "food", "Half");
    expense("family", exportMillis(2025, 3, 1), 1.0, "missing", "=1+1");
    // Each entry holds what is stored, then what the sheet must show. "Flag true" has 3 of 12
    // stored but is_installment 0, so its installment text is empty. "Flag text" is an installment
    // without a month count, so it falls back to "1". In "Flag yes" the word "yes" counts as not
    // set, while the number 2 counts as set.
    const struct {
        const char* store;
        QVariant excluded;
        QVariant fixed;
        int installment;
        QVariant current;
        QVariant months;
        double wantExcluded;
        double wantFixed;
        const char* wantInstallment;
    } flags[] = {
        {"Flag int", 1, 0, 1, 3, 12, 1, 0, "3/12"},
        {"Flag text", "1", "0", 1, 3, QVariant(), 1, 0, "1"},
        {"Flag true", "true", "false", 0, 3, 12, 1, 0, ""},
        {"Flag yes", "yes", 2, 1, QVariant(), QVariant(), 0, 1, "1"},
    };
    for (const auto& flag : flags) {
        // The insert helper leaves the flag and installment columns alone, so the returned id is
        // used to set them in a second statement.
        const qint64 id = expense("family", exportMillis(2025, 3, 2), 10.0, "cafe", flag.store);
        db->execute(QStringLiteral("UPDATE shared_expenses SET is_excluded_from_budget = ?, is_fixed_expense = ?, "
                                   "is_installment = ?, installment_current = ?, installment_months = ? WHERE id = ?"),
                    {flag.excluded, flag.fixed, flag.installment, flag.current, flag.months, id});
    }
    // The insert helper writes 'note' into every memo, so the null memo has to be made afterwards.
    db->execute(QStringLiteral("UPDATE shared_expenses SET memo = NULL WHERE id = ?"), {whole});

    const XlsxWorkbook workbook = exportWorkbook(QStringLiteral("family"), false);
    const XlsxSheet& expenses = sheet(workbook, "Expenses");
    const XlsxRow* wholeRow = rowWithText(expenses, 3, "Whole");
    ASSERT_TRUE(wholeRow);
    EXPECT_EQ(wholeRow->cell(0).text, "2025-03-01 08:30");
    EXPECT_EQ(wholeRow->cell(1).kind, XlsxCell::Kind::number);
    EXPECT_EQ(wholeRow->cell(1).number, 12);
    EXPECT_TRUE(wholeRow->cell(4).isEmpty());  // no memo
    EXPECT_EQ(wholeRow->cell(8).text, "user-7");
    ASSERT_TRUE(rowWithText(expenses, 3, "Half"));
    EXPECT_EQ(rowWithText(expenses, 3, "Half")->cell(1).number, 12.5);
    const XlsxRow* formula = rowWithText(expenses, 3, "=1+1");
    ASSERT_TRUE(formula);  // written as text, not as a formula
    EXPECT_EQ(formula->cell(3).kind, XlsxCell::Kind::text);
    // The expense points to category "missing", which has no row at all. This differs from "old",
    // whose row is only marked deleted and still supplies a name.
    EXPECT_EQ(formula->cell(2).text, "Other");
    EXPECT_EQ(rowWithText(expenses, 3, "Store 2")->cell(2).text, "Old");  // a deleted category keeps its name
    for (const auto& flag : flags) {
        const XlsxRow* row = rowWithText(expenses, 3, flag.store);
        ASSERT_TRUE(row) << flag.store;
        EXPECT_EQ(row->cell(5).number, flag.wantExcluded) << flag.store;
        EXPECT_EQ(row->cell(6).number, flag.wantFixed) << flag.store;
        EXPECT_EQ(row->cell(7).text, flag.wantInstallment) << flag.store;
    }
    const XlsxSheet& incomes = sheet(workbook, "Income");
    ASSERT_TRUE(rowWithText(incomes, 3, "Lost category"));
    EXPECT_EQ(rowWithText(incomes, 3, "Lost category")->cell(2).text, "Other");
    EXPECT_EQ(rowWithText(incomes, 3, "Work 0")->cell(2).text, "Salary");
    EXPECT_EQ(rowWithText(incomes, 3, "Work 0")->cell(5).text, "user-8");

    // The missing category's name in each language.
    for (const auto& [language, other] : {std::pair{AppLanguage::Korean, "기타"}, std::pair{AppLanguage::Japanese, "その他"}}) {
        const XlsxWorkbook localised = exportWorkbook(QStringLiteral("family"), false, QStringLiteral("Caller"), language);
        // The sheets below are taken by index, which needs no sheet name in the current language.
        // This size check guards that access, and index 1 is the expense sheet as in the English
        // order.
        ASSERT_EQ(localised.sheets.size(), 5);
        EXPECT_EQ(rowWithText(localised.sheets[1], 3, "=1+1")->cell(2).text, QString::fromUtf8(other));
    }
}

TEST_F(SharedLedgerExportTest, ValueConversionsAsTables) {
    using Service = SharedLedgerExportService;
    // A null becomes empty text, not 0. A double without a fraction turns into an integer, so 12.0
    // gives 12 while 12.5 stays a double. Text passes through as text even when it looks like a
    // number.
    EXPECT_EQ(Service::numberValue(QVariant()), SharedLedgerExportCell(QString()));
    EXPECT_EQ(Service::numberValue(12.0), SharedLedgerExportCell(qint64(12)));
    EXPECT_EQ(Service::numberValue(12.5), SharedLedgerExportCell(12.5));
    EXPECT_EQ(Service::numberValue(qint64(7)), SharedLedgerExportCell(qint64(7)));
    EXPECT_EQ(Service::numberValue(QStringLiteral("12")), SharedLedgerExportCell(QStringLiteral("12")));

    // Text counts as set only in the exact forms "1" and "true"; "TRUE" and "yes" do not. Being
    // nonzero is not enough for a number either, as 2.5 gives 1 but 0.4 gives 0.
    const std::pair<QVariant, qint64> flags[] = {{1, 1},     {"1", 1},   {"true", 1},   {true, 1},     {2.5, 1},
                                                 {0, 0},     {"0", 0},   {"false", 0},  {QVariant(), 0}, {0.4, 0},
                                                 {"TRUE", 0}, {"yes", 0}};
    for (const auto& [value, want] : flags) EXPECT_EQ(Service::flag(value), want) << value.toString().toStdString();

    // The current/total form needs the installment flag and both numbers. With the flag set and
    // the total missing the text is "1", and without the flag it is empty whatever the numbers
    // are.
    EXPECT_EQ(Service::installmentValue(1, 3, 12), "3/12");
    EXPECT_EQ(Service::installmentValue("true", 3, QVariant()), "1");
    EXPECT_EQ(Service::installmentValue(QVariant(), 3, 12), "");

    // Times in the local zone (the tests run in Seoul, UTC+9).
    EXPECT_EQ(Service::formatMillisDate(exportMillis(2025, 3, 4, 9, 5)), "2025-03-04 09:05");
    // Milliseconds are accepted as a number only; the same kind of value as text gives an empty
    // string.
    EXPECT_EQ(Service::formatMillisDate(QStringLiteral("1740000000000")), "");
    EXPECT_EQ(Service::formatIsoDateTime(QStringLiteral("2025-02-28T10:15:00")), "2025-02-28 10:15");
    // The trailing Z marks UTC, so 01:15 moves nine hours on to 10:15. The forms without a zone
    // keep their clock time.
    EXPECT_EQ(Service::formatIsoDateTime(QStringLiteral("2025-02-28T01:15:00.000Z")), "2025-02-28 10:15");
    EXPECT_EQ(Service::formatIsoDateTime(QStringLiteral("2025-02-28 10:15:00")), "2025-02-28 10:15");
    // Text that is not a date is passed on unchanged, so the stored value stays visible in the
    // sheet. A value that is not text, such as the 5 below, gives an empty string.
    EXPECT_EQ(Service::formatIsoDateTime(QStringLiteral("soon")), "soon");
    EXPECT_EQ(Service::formatIsoDateTime(QString()), "");
    EXPECT_EQ(Service::formatIsoDateTime(qint64(5)), "");
}

// Exports the same ledger twice, so that each row found in the first workbook can be shown to be
// absent from the second. The group itself is deleted in both, which does not stop the export.
TEST_F(SharedLedgerExportTest, DeletedRowsOnlyWhenIncluded) {
    const XlsxWorkbook with = exportWorkbook(QStringLiteral("archived"), true);
    EXPECT_EQ(summaryValue(with, "Includes deleted/hidden data").number, 1);
    EXPECT_EQ(summaryValue(with, "Status").text, "deleted");
    EXPECT_EQ(summaryValue(with, "Deleted at").text, "2025-02-28 10:15");
    EXPECT_EQ(summaryValue(with, "Permanent delete at").text, "2025-03-30 10:15");
    const XlsxRow* dropped = rowWithText(sheet(with, "Expenses"), 3, "Dropped");
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->cell(9).text, "2025-02-27 18:30");
    // The expense and its category are both deleted, and the category's name still has to reach
    // the expense row.
    EXPECT_EQ(dropped->cell(2).text, "Souvenirs");
    ASSERT_TRUE(rowWithText(sheet(with, "Income"), 3, "Dropped income"));
    EXPECT_EQ(rowWithText(sheet(with, "Income"), 3, "Dropped income")->cell(6).text, "2025-02-27 18:31");
    ASSERT_TRUE(rowWithText(sheet(with, "Categories"), 1, "Souvenirs"));
    EXPECT_EQ(rowWithText(sheet(with, "Categories"), 1, "Souvenirs")->cell(4).text, "2025-02-20 08:00");
    ASSERT_EQ(sheet(with, "Budget").rows.size(), 2);
    EXPECT_EQ(sheet(with, "Budget").rows[1].cell(5).text, "2025-02-28 10:15");
    EXPECT_EQ(summaryValue(with, "Expense count").number, 2);
    EXPECT_EQ(summaryValue(with, "Budget row count").number, 1);

    // One of the two expenses is live, which brings the count from 2 to 1. The only budget row was
    // deleted along with the group, so its count drops to 0. The summary counts thus follow the
    // filter, not the stored totals.
    const XlsxWorkbook without = exportWorkbook(QStringLiteral("archived"), false);
    EXPECT_EQ(summaryValue(without, "Includes deleted/hidden data").number, 0);
    EXPECT_EQ(summaryValue(without, "Includes deleted/hidden data").kind, XlsxCell::Kind::number);
    EXPECT_FALSE(rowWithText(sheet(without, "Expenses"), 3, "Dropped"));
    EXPECT_FALSE(rowWithText(sheet(without, "Income"), 3, "Dropped income"));
    EXPECT_FALSE(rowWithText(sheet(without, "Categories"), 1, "Souvenirs"));
    EXPECT_EQ(sheet(without, "Budget").rows.size(), 1);  // the header only
    EXPECT_EQ(summaryValue(without, "Expense count").number, 1);
    EXPECT_EQ(summaryValue(without, "Budget row count").number, 0);
}

TEST_F(SharedLedgerExportTest, AMissingGroupRowShowsTheCallersNameAndAnUnknownStatus) {
    // Only the group's own row goes. The expenses stay behind, and the count of 40 at the end
    // shows that the export does not need the group row to find them.
    db->execute(QStringLiteral("DELETE FROM shared_groups WHERE id = 'family'"));
    const XlsxWorkbook workbook = exportWorkbook(QStringLiteral("family"), false, QStringLiteral("Known here"));
    EXPECT_EQ(summaryValue(workbook, "Separate ledger name").text, "Known here");
    EXPECT_EQ(summaryValue(workbook, "Status").text, "unknown");
    EXPECT_TRUE(summaryValue(workbook, "Deleted at").isEmpty());
    EXPECT_TRUE(summaryValue(workbook, "Permanent delete at").isEmpty());
    EXPECT_EQ(summaryValue(workbook, "Expense count").number, 40);
}

// The id is blank once trimmed, and the error comes out of awaitTask as an exception. By the time
// the export runs, the language scope inside labelsIn has ended, so the message must come from the
// labels handed in, not from the language then in force.
TEST_F(SharedLedgerExportTest, ABlankGroupIdIsTheMissingGroupError) {
    for (AppLanguage language : {AppLanguage::Korean, AppLanguage::English}) {
        const SharedLedgerExportLocalizedStrings labels = labelsIn(language);
        const SharedLedgerExportService service(ExpenseDatabase::instance());
        try {
            awaitTask(service.exportToBytes(QStringLiteral("  "), QStringLiteral("x"), false, labels));
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), labels.missingGroupMessage);
        }
    }
}

// Rows go in steps of kRowsPerStep, the next step starting after the last
// row's date and id: rows sharing a date across a step's end come once each.
TEST_F(SharedLedgerExportTest, ALargeLedgerComesWholeAcrossStepsInDateThenIdOrder) {
    // Together with the bakery row this makes two full steps and 501 rows more, so the export has
    // to start at least a third step.
    const int rows = SharedLedgerExportService::kRowsPerStep * 2 + 500;
    // One transaction spares a commit for each row. The day is 1 + i / 400, which puts 400 rows on
    // the same minute, so that a step's end can fall inside such a run. It also means the row
    // count must not pass 12400, or the day would leave January. Amounts rise with the insertion
    // order and so stand in for the ids, which the sheet does not show.
    db->transaction([&] {
        for (int i = 0; i < rows; ++i)
            expense("solo", exportMillis(2025, 1, 1 + (i / 400)), double(i), "food", QStringLiteral("Bulk %1").arg(i));
    });
    std::vector<std::pair<int, int>> reports;
    const SharedLedgerExportService service(ExpenseDatabase::instance());
    const QByteArray bytes = awaitTask(service.exportToBytes(
        QStringLiteral("solo"), QStringLiteral("Solo"), false, labelsIn(AppLanguage::English),
        [&reports](int written, int total) { reports.emplace_back(written, total); }));
    const Result<XlsxWorkbook> workbook = XlsxReader::read(bytes);
    ASSERT_TRUE(workbook.isSuccess());
    const XlsxSheet& expenses = workbook.value().sheets[1];
    ASSERT_EQ(expenses.rows.size(), rows + 2);  // header, the bulk rows and the bakery
    // Newest date first; within a date the later row (higher amount) first.
    double previousAmount = 1e18;
    // "9999" sorts after any date text used here, so the first row passes the date check and,
    // having a different date, skips the amount check.
    QString previousDate = QStringLiteral("9999");
    QSet<double> seen;
    for (int i = 1; i < expenses.rows.size(); ++i) {
        const QString date = expenses.rows[i].cell(0).text;
        const double amount = expenses.rows[i].cell(1).number;
        ASSERT_LE(date, previousDate) << i;
        if (date == previousDate) {
            ASSERT_LT(amount, previousAmount) << i;
        }
        previousDate = date;
        previousAmount = amount;
        // The bakery's amount is 500, the same as that of "Bulk 500". If it were counted, it could
        // hide the loss of that row.
        if (expenses.rows[i].cell(3).text != "Bakery") seen.insert(amount);
    }
    // The set drops repeats, so its size is the number of different bulk rows. Together with the
    // sheet's row count this rules out both a lost row and a doubled one.
    EXPECT_EQ(seen.size(), rows);
    ASSERT_FALSE(reports.empty());
    // The last report has to reach the total, which includes the bakery row: rows + 1 of rows + 1.
    EXPECT_EQ(reports.back(), std::make_pair(rows + 1, rows + 1));
    EXPECT_GE(reports.size(), 3u);
}

TEST(SharedLedgerExportFileName, KeepsLettersAndReplacesTheListedCharacters) {
    // The clock is not passed to buildFileName. While this object stands, it fixes the time stamp
    // that each expected name ends with.
    FakeClock clock{QDateTime(QDate(2025, 3, 4), QTime(9, 5, 6))};
    // A run of replaced characters gives a single underscore, so " / " becomes "_" and not "___".
    // Underscores at either end are dropped, which turns "__x__y__" into "x_y". When nothing is
    // left, as with "/" or blanks, "shared_ledger" stands in for the name. Dots, hyphens,
    // brackets, ampersands and letters of any script stay.
    const std::pair<const char*, const char*> cases[] = {
        {"Family / Trip", "shared_ledger_Family_Trip_20250304_090506.xlsx"},
        {"", "shared_ledger_shared_ledger_20250304_090506.xlsx"},
        {"  ", "shared_ledger_shared_ledger_20250304_090506.xlsx"},
        {"우리 집 가계부", "shared_ledger_우리_집_가계부_20250304_090506.xlsx"},
        {"家族の予算", "shared_ledger_家族の予算_20250304_090506.xlsx"},
        {"a\\b:c*d?e\"f<g>h|i\tj", "shared_ledger_a_b_c_d_e_f_g_h_i_j_20250304_090506.xlsx"},
        {"__x__y__", "shared_ledger_x_y_20250304_090506.xlsx"},
        {"a.b-c(1)&'", "shared_ledger_a.b-c(1)&'_20250304_090506.xlsx"},
        {"/", "shared_ledger_shared_ledger_20250304_090506.xlsx"},
    };
    for (const auto& [name, want] : cases)
        EXPECT_EQ(SharedLedgerExportService::buildFileName(QString::fromUtf8(name)), QString::fromUtf8(want)) << name;
}

// The flow on a real mirror with a scripted save dialog.
class SharedLedgerExportFlowTest : public SharedLedgerExportTest {
protected:
    // This runs before the base's SetUp, so no ledger rows exist yet. The window must be shown
    // because snackText accepts only a visible message, and a child of a hidden window never
    // counts as visible.
    SharedLedgerExportFlowTest() {
        window.resize(900, 700);
        screen = new QWidget(&window);
        window.show();
    }
    // Blocks until the flow has ended, so it suits only runs that need no click on the way. Tests
    // that must act in the middle start the task themselves and pump events.
    void run(const QString& groupId = QStringLiteral("family"), bool includeDeleted = false) {
        awaitTask(exportSharedLedgerFlow(screen, container, groupId, QStringLiteral("Family"), includeDeleted));
    }
    // A message that has been hidden gives the same empty string as no message at all, so
    // leftovers from an earlier step do not count.
    QString snackText() {
        auto* snack = window.findChild<SnackMessage*>();
        return snack && snack->isVisible() ? snack->text() : QString();
    }

    test::ScopedLanguage english{AppLanguage::English};
    test::RecordedAnalytics analytics;
    test::TempDir folder;
    std::shared_ptr<test::FakeFileDialogs> dialogs = std::make_shared<test::FakeFileDialogs>();
    // Takes the fake dialogs in place of the real ones, so dialogs must be declared above it. The
    // window is declared below it and is therefore destroyed first, which lets widgets that use
    // the container go before it.
    ProviderContainer container{{fileDialogsProvider.overrideWithValue(dialogs)}};
    QWidget window;
    // Owned by the window through Qt's parent link. A test may delete it early, since a deleted
    // child removes itself from its parent, but must then not use this pointer again.
    QWidget* screen = nullptr;
};

TEST_F(SharedLedgerExportFlowTest, SavesTheWorkbookWhereTheUserChose) {
    // The upper-case ending must be recognised as the extension; otherwise the file would be saved
    // as "Ledger.XLSX.xlsx", which is ruled out below.
    dialogs->saveAnswer = folder.file(QStringLiteral("Ledger.XLSX"));
    run();
    EXPECT_EQ(dialogs->saveTitle, "Save separate ledger export");
    EXPECT_EQ(dialogs->proposedName, "shared_ledger_Family_20250304_090506.xlsx");
    EXPECT_EQ(dialogs->saveExtensions, QStringList{"xlsx"});
    const QByteArray bytes = test::bytesOf(folder.file(QStringLiteral("Ledger.XLSX")));
    EXPECT_TRUE(XlsxReader::read(bytes).isSuccess());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Ledger.XLSX.xlsx"))));
    EXPECT_EQ(snackText(), "Separate ledger export file saved.");
    const auto exports = analytics.named(QStringLiteral("export_data"));
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0]["format"], "shared_xlsx");

    dialogs->saveAnswer = folder.file(QStringLiteral("plain"));  // no existing file: appended without a question
    run();
    EXPECT_TRUE(XlsxReader::read(test::bytesOf(folder.file(QStringLiteral("plain.xlsx")))).isSuccess());
    EXPECT_EQ(analytics.count(QStringLiteral("export_data")), 2);
}

// A ledger of more than one step shows its progress; cancelling leaves no
// message behind.
TEST_F(SharedLedgerExportFlowTest, CancellingWritesAndSendsNothing) {
    // A full step of extra rows on top of the 40 from SetUp pushes the ledger past one step. No
    // saveAnswer is set in this test, which stands for the user cancelling the dialog.
    db->transaction([&] {
        for (int i = 0; i < SharedLedgerExportService::kRowsPerStep; ++i)
            expense("family", exportMillis(2024, 6, 1), 100.0, "food", QStringLiteral("Many"));
    });
    QStringList progressShown;
    auto probe = test::startTask(exportSharedLedgerFlow(screen, container, QStringLiteral("family"), QStringLiteral("Family"), false));
    // The progress text is gone again by the end, so it is sampled each time the condition is
    // polled, and the wait ends once the task is done.
    ASSERT_TRUE(test::processEventsUntil([&] {
        if (snackText().startsWith("Exporting the separate ledger")) progressShown << snackText();
        return probe->done;
    }));
    EXPECT_FALSE(progressShown.isEmpty());
    EXPECT_EQ(dialogs->saveAsked, 1);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_EQ(analytics.count(QStringLiteral("export_data")), 0);
    EXPECT_EQ(snackText(), "");
}

TEST_F(SharedLedgerExportFlowTest, ABlankGroupIdShowsTheRedMessageInTheUsersLanguage) {
    const std::pair<AppLanguage, const char*> cases[] = {
        {AppLanguage::English, "Could not export the separate ledger: Cannot fetch expense data"},
        {AppLanguage::Korean, "별도 가계부를 내보내지 못했어요: 지출 데이터를 가져올 수 없습니다"},
        {AppLanguage::Japanese, "サブ家計簿をエクスポートできませんでした: 支出データを取得できません"},
    };
    // The inner language scope takes over from the fixture's English for one pass. The expected
    // text joins the flow's own sentence to the service's error message, so both parts have to
    // follow the language.
    for (const auto& [language, want] : cases) {
        test::ScopedLanguage scoped(language);
        run(QStringLiteral(" "));
        EXPECT_EQ(snackText(), QString::fromUtf8(want));
    }
    // The error comes before the save dialog is opened, so the user is not asked for a place to
    // put a file that cannot be made.
    EXPECT_EQ(dialogs->saveAsked, 0);
    EXPECT_EQ(analytics.count(QStringLiteral("export_data")), 0);
}

TEST_F(SharedLedgerExportFlowTest, AClosedScreenGetsNoMessage) {
    dialogs->saveAnswer = folder.file(QStringLiteral("gone.xlsx"));
    auto probe = test::startTask(exportSharedLedgerFlow(screen, container, QStringLiteral("family"), QStringLiteral("Family"), false));
    // The task has been started but no events have been pumped since, so the screen goes while the
    // export is still under way. The flow must then end without an error, without opening the
    // dialog and without a message.
    delete screen;  // closed while the workbook is zipped
    screen = nullptr;
    ASSERT_TRUE(test::processEventsUntil([&] { return probe->done; }));
    EXPECT_FALSE(probe->error);
    EXPECT_EQ(dialogs->saveAsked, 0);
    EXPECT_EQ(snackText(), "");
}

// The name gained ".xlsx" after the dialog, so the dialog never asked about
// the file it now names.
TEST_F(SharedLedgerExportFlowTest, AnAppendedExtensionAsksBeforeReplacingAFile) {
    const QString existing = folder.file(QStringLiteral("report.xlsx"));
    ASSERT_TRUE(test::writeBytes(existing, "keep me"));
    dialogs->saveAnswer = folder.file(QStringLiteral("report"));

    // The order matters: cancelling must come first, because accepting replaces the file and "keep
    // me" could no longer be checked. Both passes give the same answer "report", which becomes the
    // existing "report.xlsx".
    for (const char* button : {"confirm_cancel", "confirm_accept"}) {
        auto probe = test::startTask(exportSharedLedgerFlow(screen, container, QStringLiteral("family"), QStringLiteral("Family"), false));
        QWidget* question = nullptr;
        // The dialog appears only after the workbook is ready, so it is looked up afresh on each
        // poll until it exists and is visible.
        ASSERT_TRUE(test::processEventsUntil([&] {
            question = window.findChild<QWidget*>(QStringLiteral("shared_export_replace_dialog"));
            return question && question->isVisible();
        }));
        EXPECT_EQ(test::bytesOf(existing), "keep me");
        auto* answer = question->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(answer);
        QTest::mouseClick(answer, Qt::LeftButton);
        ASSERT_TRUE(test::processEventsUntil([&] { return probe->done; }));
        // The view compares the characters. Comparing the bare const char* with a literal would
        // compare addresses.
        if (QByteArrayView(button) == "confirm_cancel") {
            EXPECT_EQ(test::bytesOf(existing), "keep me");
            EXPECT_EQ(analytics.count(QStringLiteral("export_data")), 0);
        } else {
            EXPECT_TRUE(XlsxReader::read(test::bytesOf(existing)).isSuccess());
            EXPECT_EQ(analytics.count(QStringLiteral("export_data")), 1);
            EXPECT_EQ(snackText(), "Separate ledger export file saved.");
        }
        // The condition is never true, so this simply waits 300 ms. Without it the next pass could
        // find the old question by its name while it is still visible and click that one.
        test::processEventsUntil([] { return false; }, 300);  // the question fades away
    }
}

// The archive's row of a deleted group exports its workbook with the deleted
// rows, and takes no second press while the export runs.
TEST_F(SharedLedgerExportFlowTest, TheArchiveRowExportsTheDeletedGroupWithItsDeletedRows) {
    dialogs->saveAnswer = folder.file(QStringLiteral("trip.xlsx"));
    DeletedSharedLedgerGroup deleted;
    deleted.id = QStringLiteral("archived");
    deleted.name = QStringLiteral("Trip");
    auto* tile = new DeletedSharedLedgerGroupTile(container, deleted, screen);
    QTest::mouseClick(tile->exportButton(), Qt::LeftButton);
    // Checked before any further events are pumped, so the button has to be disabled within the
    // click itself. It becomes enabled again when the export ends, which is what the next line
    // waits for.
    EXPECT_FALSE(tile->exportButton()->isEnabled());
    ASSERT_TRUE(test::processEventsUntil([&] { return tile->exportButton()->isEnabled(); }));
    const Result<XlsxWorkbook> saved = XlsxReader::read(test::bytesOf(folder.file(QStringLiteral("trip.xlsx"))));
    ASSERT_TRUE(saved.isSuccess());
    // The tile is given no flag for deleted rows, so this 1 and the "Dropped" expense show that it
    // asks for them by itself.
    EXPECT_EQ(summaryValue(saved.value(), "Includes deleted/hidden data").number, 1);
    EXPECT_TRUE(rowWithText(sheet(saved.value(), "Expenses"), 3, "Dropped"));
    EXPECT_EQ(dialogs->saveAsked, 1);
}

}  // namespace
}  // namespace quillet
