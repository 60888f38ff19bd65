/*
 * Checks the path of pasted spreadsheet text: a splitter cuts it into lines and cells, and the
 * grid model writes those cells into rows from a start cell, cleaning amounts and matching
 * category names to ids. The rows then carry a state, valid or invalid, that also tints them. The
 * last tests cover removal, by hand and after a save, where a row is known by a key that outlives
 * changes of its index.
 */
#include "features/bulk_entry/domain/bulk_paste_text.h"
#include "features/bulk_entry/presentation/bulk_expense_grid_model.h"
#include "platform/clock/fake_clock.h"

#include <QColor>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using Grid = BulkExpenseGridModel;

Category category(const char* id, const char* name) {
    Category c;
    c.id = QString::fromUtf8(id);
    c.name = QString::fromUtf8(name);
    c.emoji = QStringLiteral("restaurant");
    return c;
}

TEST(BulkPasteTextTest, SplitsSpreadsheetLinesAndKeepsQuotedCellsWhole) {
    struct Case {
        const char* text;
        QList<QStringList> want;
    };
    // Lines end at "\n" alone, so a "\r" stays on an unquoted last cell but is dropped after a
    // closing quote. Lines of blanks vanish, yet "\tb" is kept with an empty first cell. A quote
    // groups text only when it opens the cell and is closed; otherwise it stays as a character.
    const Case cases[] = {
        {"a\tb\r\nc\td\r\n", {{"a", "b\r"}, {"c", "d\r"}}},
        {"a\n\n   \n\tb", {{"a"}, {"", "b"}}},
        {"\"line one\nline two\"\t5000\nnext", {{"line one\nline two", "5000"}, {"next"}}},
        {"\"say \"\"hi\"\"\"\tx", {{"say \"hi\"", "x"}}},
        {"\"tab\tinside\"\r\n", {{"tab\tinside"}}},
        {"\"unclosed\tb", {{"\"unclosed", "b"}}},
        {"5\" screen\t1", {{"5\" screen", "1"}}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitPastedCells(QString::fromUtf8(c.text)), c.want) << c.text;
}

TEST(BulkGridModelTest, APasteFillsRowsFromTheFocusedCell) {
    FakeClock clock;
    Grid grid;
    grid.setCategories({category("food", "식비"), category("other", "기타")}, {});
    // The splitter leaves "\r" on the last cell, so the store reads "마트" only because the paste
    // strips it.
    const auto outcome = grid.paste(QStringLiteral("2025-01-15\t12,500원\t식비\t마트\r\n"), 0, 0);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->lineCount, 1);
    EXPECT_EQ(grid.rowCount(), 5);  // four rows still follow
    const BulkExpenseRow& row = grid.row(0);
    EXPECT_EQ(row.dateText, "2025-01-15");
    EXPECT_EQ(row.amountText, "12500");
    EXPECT_EQ(row.categoryText, "식비");
    EXPECT_EQ(row.categoryId, QStringLiteral("food"));
    EXPECT_EQ(row.storeText, "마트");
    EXPECT_EQ(row.type, BulkEntryType::expense);
    EXPECT_EQ(grid.rowState(0), Grid::RowState::valid);

    // A pasted amount is normalised, which costs "12.50" its last zero, while text set through
    // setData stays as typed.
    grid.paste(QStringLiteral("12.50"), 1, 1);
    EXPECT_EQ(grid.row(1).amountText, "12.5");
    // Five cells from the store column: store and memo, the rest dropped.
    grid.paste(QStringLiteral("가게\t메모\t더\t더"), 2, 3);
    EXPECT_EQ(grid.row(2).storeText, "가게");
    EXPECT_EQ(grid.row(2).memoText, "메모");
    EXPECT_TRUE(grid.row(2).dateText.isEmpty());
    // A name that matches no category keeps the text and no id.
    grid.paste(QStringLiteral("모름"), 3, 2);
    EXPECT_EQ(grid.row(3).categoryText, "모름");
    EXPECT_FALSE(grid.row(3).categoryId);
    // Blank lines alone give no cells, and the outcome is then empty rather than a count of zero.
    EXPECT_FALSE(grid.paste(QStringLiteral("\n  \n"), 0, 0));
}

TEST(BulkGridModelTest, TheGridGrowsToHoldThePasteAndThreeRowsMore) {
    Grid grid;
    QStringList lines;
    for (int i = 0; i < 10; ++i) lines << QStringLiteral("2025-01-%1\t%2").arg(i + 1).arg(1000 + i);
    const auto outcome = grid.paste(lines.join(QLatin1Char('\n')), 3, 0);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(grid.rowCount(), 16);  // 13 to hold the lines, then three empty rows after them
    // The tenth line, i = 9, lands in row 3 + 9 = 12 with the amount 1000 + 9.
    EXPECT_EQ(grid.row(12).amountText, "1009");
    EXPECT_TRUE(grid.row(13).isEmpty());

    // The start cell is clamped into the grid.
    const auto clamped = grid.paste(QStringLiteral("x"), 99, 9);
    ASSERT_TRUE(clamped);
    // Row 99 becomes 15 and field 9 becomes 4, the last of each. Growth counts from there: 15 + 1
    // + 3 = 19 rows.
    EXPECT_EQ(clamped->startRow, 15);
    EXPECT_EQ(clamped->startField, 4);
    EXPECT_EQ(grid.row(15).memoText, "x");
    EXPECT_EQ(grid.rowCount(), 19);
}

TEST(BulkGridModelTest, TypeCategoryAndRemovalFollowTheRules) {
    Grid grid;
    IncomeCategory salary;
    salary.id = QStringLiteral("salary");
    salary.name = QStringLiteral("급여");
    grid.setCategories({category("food", "식비")}, {salary});
    grid.chooseCategory(0, QStringLiteral("food"));
    EXPECT_EQ(grid.row(0).categoryText, "식비");
    // An id from the expense list means nothing among incomes, so a change of type clears both the
    // id and the text.
    grid.setType(0, BulkEntryType::income);
    EXPECT_FALSE(grid.row(0).categoryId);
    EXPECT_TRUE(grid.row(0).categoryText.isEmpty());
    EXPECT_EQ(grid.categoryOptions(BulkEntryType::income).first().icon, "payments");
    grid.paste(QStringLiteral("급여"), 0, 2);
    EXPECT_EQ(grid.row(0).categoryId, QStringLiteral("salary"));

    // Typed text stays as typed; the tint follows it.
    grid.setData(grid.index(1, Grid::amountColumn), QStringLiteral("-5"));
    EXPECT_EQ(grid.row(1).amountText, "-5");
    EXPECT_EQ(grid.rowState(1), Grid::RowState::invalid);
    // The edit was in the amount column; asking the date column shows that the tint belongs to the
    // row.
    EXPECT_EQ(grid.index(1, Grid::dateColumn).data(Qt::BackgroundRole).value<QColor>(), QColor(0xF5, 0x9E, 0x0B, 13));

    while (grid.rowCount() > 1) grid.removeRowAt(0);
    grid.removeRowAt(0);
    EXPECT_EQ(grid.rowCount(), 1);  // the last row stays
}

TEST(BulkGridModelTest, OnlyRowsStillHoldingWhatWasSavedLeaveTheGrid) {
    FakeClock clock;
    Grid grid;
    grid.paste(QStringLiteral("2025-01-01\t1\n2025-01-02\t2\n2025-01-03\t3"), 0, 0);
    // Copies of two rows as saved, under their keys. Row 0 still matches its copy and leaves. The
    // third row keeps its key but gets a new memo, so it must stay or the edit would be lost.
    const QList<std::pair<qint64, BulkExpenseRow>> saved{{grid.rowKey(0), grid.row(0)}, {grid.rowKey(2), grid.row(2)}};
    grid.removeRowAt(1);                      // a row above moved meanwhile
    grid.setCellByColumn(1, 4, QStringLiteral("edited"));  // the third row was edited meanwhile
    grid.removeSavedRows(saved);
    ASSERT_GE(grid.rowCount(), 1);
    EXPECT_EQ(grid.row(0).amountText, "3");
    EXPECT_EQ(grid.row(0).memoText, "edited");
}

}  // namespace
}  // namespace quillet
