/*
 * Runs import recipes over real workbook bytes and checks what becomes of each row. A row ends as
 * an entry, as a skip with a reason, or as ignored, which leaves only a count. Most cases go
 * through one helper that writes the rows, decodes the workbook, parses the recipe from JSON and
 * matches results by row index. The later tests build their data by hand to reach typed cells,
 * gaps, the row limit and the success rate.
 */
#include "base/json.h"
#include "features/spreadsheet/domain/recipe_executor.h"
#include "recipe_test_workbooks.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <variant>

namespace quillet {
namespace {

// Expected outcome of a row that is in neither result list and shows up only in ignoredRows.
struct ExecutorIgnored {};
// The amount is expected without its sign; isIncome carries the direction.
struct ExecutorRead {
    double amount;
    bool isIncome;
};
using ExecutorOutcome = std::variant<ExecutorRead, RecipeRowSkipReason, ExecutorIgnored>;

// One data row: A date, B amount, C entry type (empty texts write no cell).
struct ExecutorRowCase {
    const char* date;
    const char* amount;
    const char* type;
    ExecutorOutcome want;
};

// Writes the rows from row 1 under a header, runs the recipe and compares
// each row's outcome.
void expectExecutorOutcomes(const char* recipeJson, const QList<ExecutorRowCase>& rows) {
    test::XlsxTestWorkbook writer;
    writer.sheet(QStringLiteral("Sheet1")).row(0, {"Date", "Amount", "Type", "Store"});
    // Row 0 holds the header, so case i lands on row i + 1 and recipes need dataStartRow 1. The
    // store is always written, with blanks around it, so even a case with three empty texts leaves
    // a row in the sheet, and recipes must map store to column 3 for the trimmed name to be found.
    for (int i = 0; i < rows.size(); ++i)
        writer.row(i + 1, {QString::fromUtf8(rows[i].date), QString::fromUtf8(rows[i].amount),
                           QString::fromUtf8(rows[i].type), QStringLiteral("  Store %1 ").arg(i + 1)});
    const Result<ImportRecipe> recipe = ImportRecipe::fromJson(Json::parse(recipeJson));
    ASSERT_TRUE(recipe.isSuccess()) << recipe.message().toStdString();
    const RecipeParseResult result = RecipeExecutor::execute(test::decodedRecipeWorkbook(writer), recipe.value());

    int ignored = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const int rowIndex = i + 1;
        SCOPED_TRACE(testing::Message() << "row " << rowIndex << ": " << rows[i].date << " | " << rows[i].amount << " | "
                                        << rows[i].type);
        // Entries and skips are separate lists, so a position in one says nothing about the row;
        // rowIndex is the only link back to the case.
        const auto entry = std::find_if(result.entries.cbegin(), result.entries.cend(),
                                        [&](const RecipeEntry& e) { return e.rowIndex == rowIndex; });
        const auto skip = std::find_if(result.skipped.cbegin(), result.skipped.cend(),
                                       [&](const RecipeRowSkip& s) { return s.rowIndex == rowIndex; });
        if (const auto* read = std::get_if<ExecutorRead>(&rows[i].want)) {
            // Must stop here if nothing was found, because the next lines dereference the
            // iterator.
            ASSERT_NE(entry, result.entries.cend());
            EXPECT_DOUBLE_EQ(entry->amount, read->amount);
            EXPECT_EQ(entry->isIncome, read->isIncome);
            EXPECT_EQ(entry->store, QStringLiteral("Store %1").arg(rowIndex));
        } else if (const auto* reason = std::get_if<RecipeRowSkipReason>(&rows[i].want)) {
            EXPECT_EQ(entry, result.entries.cend());
            ASSERT_NE(skip, result.skipped.cend());
            EXPECT_EQ(skip->reason, *reason);
        } else {
            EXPECT_EQ(entry, result.entries.cend());
            EXPECT_EQ(skip, result.skipped.cend());
            ++ignored;
        }
    }
    // Ignored rows leave no index behind, so only their total can be compared.
    EXPECT_EQ(result.ignoredRows, ignored);
}

constexpr auto kExecutorDate = "2025-01-15";

// The sign picks the direction and is then dropped: -8,500 becomes an expense of 8500. Zero has no
// direction and is skipped.
TEST(RecipeExecutorTest, SignedAmountsGiveIncomesAndExpenses) {
    expectExecutorOutcomes(
        R"({"version": 1, "sheet": "Sheet1", "dataStartRow": 1, "columns": {"date": 0, "amount": 1, "store": 3},
            "entryType": {"mode": "signed"}})",
        {
            {kExecutorDate, "12,000", "", ExecutorRead{12000, true}},
            {kExecutorDate, "-8,500", "", ExecutorRead{8500, false}},
            {kExecutorDate, "0", "", RecipeRowSkipReason::invalidAmount},
        });
}

// Shows where skipped and ignored part: a row lacking its date or amount is ignored, as is one
// with "Total" for a date, while "20250115" or an impossible day is reported as a bad format.
// Negative amounts are not turned into expenses here.
TEST(RecipeExecutorTest, WithoutEntryTypeEveryRowIsAnExpenseAboveZero) {
    expectExecutorOutcomes(
        R"({"version": 1, "sheet": "Sheet1", "dataStartRow": 1, "columns": {"date": 0, "amount": 1, "store": 3}})",
        {
            {kExecutorDate, "5,000원", "", ExecutorRead{5000, false}},
            {"2025.1.16 (Thu)", "12.5", "", ExecutorRead{12.5, false}},
            {kExecutorDate, "0", "", RecipeRowSkipReason::invalidAmount},
            {kExecutorDate, "-100", "", RecipeRowSkipReason::invalidAmount},
            {"1999-12-31", "5000", "", RecipeRowSkipReason::dateTooOld},
            {"2025/2/30", "5000", "", RecipeRowSkipReason::invalidDateFormat},
            {"20250115", "5000", "", RecipeRowSkipReason::invalidDateFormat},
            {"Total", "5000", "", ExecutorIgnored{}},
            {kExecutorDate, "", "", ExecutorIgnored{}},
            {"", "5000", "", ExecutorIgnored{}},
            {"", "", "", ExecutorIgnored{}},  // a row with only the store
        });
}

// Both sides are normalised, so the recipe's " Refund " matches the cell "REFUND". An empty type
// cell is an unknown type, not an ignored row, and the sign doesn't help: -3000 is invalid even
// when the type says expense.
TEST(RecipeExecutorTest, ATypeColumnDecidesByTrimmedLowerCaseValues) {
    expectExecutorOutcomes(
        R"({"version": 1, "sheet": "Sheet1", "dataStartRow": 1, "columns": {"date": 0, "amount": 1, "store": 3},
            "entryType": {"mode": "column", "column": 2, "incomeValues": ["입금", " Refund "],
                          "expenseValues": ["출금", "Withdrawal", "refund"]}})",
        {
            {kExecutorDate, "3000", " WITHDRAWAL ", ExecutorRead{3000, false}},
            {kExecutorDate, "3000", "입금", ExecutorRead{3000, true}},
            {kExecutorDate, "3000", "REFUND", ExecutorRead{3000, true}},  // in both sets: an income
            {kExecutorDate, "3000", "이체", RecipeRowSkipReason::unknownEntryType},
            {kExecutorDate, "3000", "", RecipeRowSkipReason::unknownEntryType},
            {kExecutorDate, "-3000", "출금", RecipeRowSkipReason::invalidAmount},
        });
}

TEST(RecipeExecutorTest, ReadsTypedCellsAndGapsAndStopsAfterFiveThousandRows) {
    test::XlsxTestWorkbook writer;
    // A decoy in first place, so that picking a sheet by position and not by name would fail.
    writer.sheet(QStringLiteral("Notes")).text(0, 0, QStringLiteral("not this one"));
    writer.sheet(QStringLiteral("Data")).row(0, {"Date", "Amount", "Memo"});
    writer.date(1, 0, QDate(2025, 3, 1)).number(1, 1, 4200).text(1, 2, QStringLiteral(" lunch "));
    // Row 2 is left unwritten to make a gap. The late hour would push the date to the next day if
    // a zone shift crept in.
    writer.dateTime(3, 0, QDateTime(QDate(2025, 3, 2), QTime(23, 30))).formula(3, 1, QStringLiteral("=1+1"), 2);
    // Runs well past the limit, and the row number as amount keeps every one of these rows valid.
    for (int row = 4; row <= 7000; ++row) writer.text(row, 0, QStringLiteral("2025-03-03")).number(row, 1, row);
    const XlsxWorkbook workbook = test::decodedRecipeWorkbook(writer);

    // Built directly, without fromJson or the validator, so execute can be given values they would
    // refuse.
    ImportRecipe recipe;
    recipe.sheet = QStringLiteral("Data");
    recipe.dataStartRow = 1;
    recipe.columns = {0, 1, std::nullopt, std::nullopt, 2};
    const RecipeParseResult result = RecipeExecutor::execute(workbook, recipe);

    // The limit counts rows looked at, not entries found: 5000 rows less the empty one.
    ASSERT_EQ(result.entries.size(), 4999);  // rows 1 to 5000: row 2 is empty
    EXPECT_EQ(result.ignoredRows, 1);
    EXPECT_EQ(result.entries[0], (RecipeEntry{1, QDate(2025, 3, 1), 4200, {}, {}, QStringLiteral("lunch"), false}));
    EXPECT_EQ(result.entries[1].rowIndex, 3);
    EXPECT_EQ(result.entries[1].date, QDate(2025, 3, 2));
    EXPECT_EQ(result.entries[1].amount, 2);  // a formula by its stored result
    EXPECT_EQ(result.entries.last().rowIndex, 5000);

    // Unchecked, a start before the first row reads from row 0 rather than off the sheet.
    recipe.dataStartRow = -2;
    // The window of 5000 is measured from the given start, -2 to 4997. The two rows before the
    // sheet are dropped and not counted as ignored, leaving 4998 rows, less the header and the
    // gap.
    const RecipeParseResult early = RecipeExecutor::execute(workbook, recipe);
    EXPECT_EQ(early.entries.size(), 4996);  // rows 0 to 4997: the header and row 2 ignored
    EXPECT_EQ(early.ignoredRows, 2);

    recipe.sheet = QStringLiteral("Gone");
    // A missing sheet gives an empty result, not a failure.
    const RecipeParseResult none = RecipeExecutor::execute(workbook, recipe);
    EXPECT_TRUE(none.entries.isEmpty() && none.skipped.isEmpty());
    EXPECT_EQ(none.ignoredRows, 0);
}

TEST(RecipeExecutorTest, SuccessRateCountsEntriesOverReadRows) {
    RecipeParseResult result;
    // With nothing read the rate is 0, which avoids dividing zero by zero.
    EXPECT_EQ(result.successRate(), 0);
    result.ignoredRows = 4;
    EXPECT_EQ(result.successRate(), 0);
    result.entries = {RecipeEntry{}, RecipeEntry{}, RecipeEntry{}};
    result.skipped = {RecipeRowSkip{}};
    // 3 entries over 3 + 1 read rows. Counting the 4 ignored rows as well would give 0.375.
    EXPECT_DOUBLE_EQ(result.successRate(), 0.75);
}

}  // namespace
}  // namespace quillet
