/*
 * Checks that a recipe is accepted only if it fits the workbook it will be run on. The validator
 * doesn't see cells, only a shape per sheet, its column and row counts, which
 * RecipeExecutor::shapeOf takes from a decoded workbook. Each case applies one change function to
 * a fresh copy of an accepted recipe and expects either a certain message or the same recipe back.
 * The cases depend on the size of the sheet written near the end of the test.
 */
#include "features/spreadsheet/domain/recipe_executor.h"
#include "features/spreadsheet/domain/recipe_validator.h"
#include "recipe_test_workbooks.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillet {
namespace {

// Reads rows 1.. of "Sheet1": date in A, amount in B; the sheet has 5 columns and 10 rows.
ImportRecipe validatorBaseRecipe() {
    ImportRecipe recipe;
    recipe.sheet = QStringLiteral("Sheet1");
    recipe.headerRow = 0;
    recipe.dataStartRow = 1;
    // Date and amount are required; the unset rest must pass the range check untouched.
    recipe.columns = {0, 1, std::nullopt, std::nullopt, std::nullopt};
    return recipe;
}

TEST(RecipeValidatorTest, ChecksTheRecipeAgainstTheSheetsInOrder) {
    struct Case {
        const char* name;
        std::function<void(ImportRecipe&)> change;
        const char* wantFailure;  // nullptr: accepted
    };
    // Indexes count from 0, so with 10 rows and 5 columns the last accepted values are row 9 and
    // column 4, and the counts themselves are refused. The cases come in pairs around those edges.
    const Case cases[] = {
        {"as is", [](ImportRecipe&) {}, nullptr},
        {"missing sheet first",
         [](ImportRecipe& r) {
             r.sheet = QStringLiteral("가계부");
             // Also out of range, to show that the sheet is looked up first; without it there are
             // no counts to compare with.
             r.dataStartRow = 99;
         },
         "recipe_rejected: sheet \"가계부\" not found"},
        {"data start at the row count", [](ImportRecipe& r) { r.dataStartRow = 10; }, "recipe_rejected: dataStartRow out of range"},
        {"data start below 0",
         [](ImportRecipe& r) {
             r.dataStartRow = -1;
             // The value -1 means no header here, but as a data start it is refused.
             r.headerRow = -1;
         },
         "recipe_rejected: dataStartRow out of range"},
        {"last row", [](ImportRecipe& r) { r.dataStartRow = 9; }, nullptr},
        {"header on the data start",
         [](ImportRecipe& r) {
             r.headerRow = 3;
             r.dataStartRow = 3;
         },
         "recipe_rejected: headerRow >= dataStartRow"},
        {"no header, data from row 0",
         [](ImportRecipe& r) {
             r.headerRow = -1;
             // Without a header the first row may hold data: -1 is below 0, so the header rule
             // still holds.
             r.dataStartRow = 0;
         },
         nullptr},
        {"memo at the column count", [](ImportRecipe& r) { r.columns.memo = 5; }, "recipe_rejected: column index out of range"},
        {"last column as memo", [](ImportRecipe& r) { r.columns.memo = 4; }, nullptr},
        {"negative date column", [](ImportRecipe& r) { r.columns.date = -1; }, "recipe_rejected: column index out of range"},
        {"type column outside, any mode", [](ImportRecipe& r) { r.entryType.column = 7; },
         "recipe_rejected: column index out of range"},
        {"date == amount", [](ImportRecipe& r) { r.columns.amount = 0; }, "recipe_rejected: date == amount column"},
        {"column mode without column",
         [](ImportRecipe& r) {
             r.entryType.mode = RecipeEntryTypeMode::column;
             // Values are given so that the missing column is the only thing wrong.
             r.entryType.incomeValues = {QStringLiteral("입금")};
         },
         "recipe_rejected: column mode without column"},
        {"column mode without values",
         [](ImportRecipe& r) {
             r.entryType.mode = RecipeEntryTypeMode::column;
             // The column is inside the sheet, so what fails is that both value lists are empty.
             r.entryType.column = 2;
         },
         "recipe_rejected: column mode without values"},
        {"column mode with expense values only",
         [](ImportRecipe& r) {
             r.entryType.mode = RecipeEntryTypeMode::column;
             r.entryType.column = 2;
             // One filled list is enough; the income list may stay empty.
             r.entryType.expenseValues = {QStringLiteral("출금")};
         },
         nullptr},
    };

    test::XlsxTestWorkbook writer;
    // The lone cell in row 9, column 4 stretches the sheet to 10 rows and 5 columns, though nearly
    // everything between is empty.
    writer.sheet(QStringLiteral("Sheet1")).text(0, 0, QStringLiteral("Date")).text(9, 4, QStringLiteral("end"));
    writer.sheet(QStringLiteral("Other")).text(0, 0, QStringLiteral("x"));
    const RecipeSheetShapes shapes = RecipeExecutor::shapeOf(test::decodedRecipeWorkbook(writer));
    // Columns come first, then rows. Asserted before the cases run, because with another shape
    // their edge values would prove nothing.
    ASSERT_EQ(shapes.value(QStringLiteral("Sheet1")), (RecipeSheetShape{5, 10}));
    ASSERT_EQ(shapes.value(QStringLiteral("Other")), (RecipeSheetShape{1, 1}));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew each time, so changes don't pile up from case to case.
        ImportRecipe recipe = validatorBaseRecipe();
        c.change(recipe);
        const Result<ImportRecipe> checked = RecipeValidator::validate(recipe, shapes);
        if (c.wantFailure) {
            ASSERT_TRUE(checked.isFailure());
            EXPECT_EQ(checked.message(), QString::fromUtf8(c.wantFailure));
        } else {
            ASSERT_TRUE(checked.isSuccess()) << checked.message().toStdString();
            // Validation passes the recipe on without adjusting it.
            EXPECT_EQ(checked.value(), recipe);
        }
    }
}

}  // namespace
}  // namespace quillet
