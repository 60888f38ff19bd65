/*
 * Builds small workbooks in memory, reads them with the XLSX reader and checks what the parser
 * makes of them. Sheets are sorted into expense, income, guide and skipped ones by name and order;
 * then data rows become records of plain texts, and rows without a usable amount are dropped.
 * Expense records come before income records. Dates leave the parser as text, so the date reader
 * is used here too, to show that it can read them back.
 */
#include "features/bulk_entry/domain/bulk_expense_date.h"
#include "features/bulk_entry/domain/bulk_workbook_parser.h"
#include "platform/xlsx/xlsx_reader.h"
#include "support/xlsx_test_workbook.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The order is expense, guide, income.
const BulkSheetNames kKorean{QStringLiteral("지출내역"), QStringLiteral("사용안내"), QStringLiteral("수입내역")};
const QStringList kHeader{QStringLiteral("날짜"), QStringLiteral("금액"), QStringLiteral("카테고리"),
                          QStringLiteral("사용처"), QStringLiteral("메모")};

// ASSERT_TRUE needs a function that returns void, so a failed read is reported with EXPECT_TRUE
// and goes on as an empty workbook.
BulkWorkbookContent parse(test::XlsxTestWorkbook& writer) {
    const auto workbook = XlsxReader::read(writer.bytes());
    EXPECT_TRUE(workbook.isSuccess()) << workbook.message().toStdString();
    return parseBulkWorkbook(workbook.valueOr({}), kKorean);
}

TEST(BulkWorkbookParserTest, ReadsTheExpenseAndIncomeSheetsCellByCell) {
    // Rows and columns count from 0, with the header in row 0. Of the six expense rows, 1, 2, 5
    // and 6 give records 0 to 3; the income row follows as record 4.
    test::XlsxTestWorkbook writer;
    writer.sheet(QStringLiteral("사용안내")).row(0, {QStringLiteral("guide")}).row(1, {QStringLiteral("2025-01-01"), QStringLiteral("999")});
    writer.sheet(QStringLiteral("지출내역"))
        .row(0, kHeader)
        .date(1, 0, QDate(2025, 1, 15))
        .text(1, 1, QStringLiteral("12,500원"))
        .text(1, 2, QStringLiteral(" 식비 "))
        .text(1, 3, QStringLiteral("마트"))
        .text(1, 4, QStringLiteral("장보기"))
        .dateTime(2, 0, QDateTime(QDate(2025, 1, 16), QTime(10, 30)))
        .number(2, 1, 12.5)
        .text(3, 0, QStringLiteral("2025-01-17"))  // no amount: skipped
        .text(4, 1, QStringLiteral("원"))           // only letters: skipped
        .number(5, 1, 7000)                         // no date: kept, invalid in the grid
        .text(6, 1, QStringLiteral("-3,000"))
        .text(6, 5, QStringLiteral("past E"));
    writer.sheet(QStringLiteral("수입내역")).row(0, kHeader).text(1, 0, QStringLiteral("2025-01-20")).number(1, 1, 3000000).text(1, 3, QStringLiteral("회사"));
    const BulkWorkbookContent content = parse(writer);

    EXPECT_EQ(content.skippedSheetCount, 0);  // a guide is never counted
    ASSERT_EQ(content.records.size(), 5);
    const BulkRecord& first = content.records[0];
    EXPECT_EQ(first.date, "2025-01-15T00:00:00.000Z");
    EXPECT_EQ(first.amount, "12500");
    EXPECT_EQ(first.category, "식비");
    EXPECT_EQ(first.store, "마트");
    EXPECT_EQ(first.memo, "장보기");
    EXPECT_FALSE(first.isIncome);
    // The date reader takes only the text before "T", so the "Z" at the end cannot shift the day.
    // The price is the time: 10:30 in the next record comes back as midnight.
    EXPECT_EQ(tryParseBulkExpenseDate(first.date), QDateTime(QDate(2025, 1, 15), QTime(0, 0)));
    EXPECT_EQ(content.records[1].date, "2025-01-16T10:30:00.000Z");
    EXPECT_EQ(tryParseBulkExpenseDate(content.records[1].date), QDateTime(QDate(2025, 1, 16), QTime(0, 0)));
    EXPECT_EQ(content.records[1].amount, "12.5");
    EXPECT_EQ(content.records[2].amount, "7000");
    EXPECT_TRUE(content.records[2].date.isEmpty());
    EXPECT_EQ(content.records[3].amount, "-3000");
    // The braces follow the field order amount, category, date, isIncome, memo, store. A date
    // typed as text keeps its form and gains no time.
    EXPECT_EQ(content.records[4], (BulkRecord{QStringLiteral("3000000"), {}, QStringLiteral("2025-01-20"), true, {}, QStringLiteral("회사")}));
}

TEST(BulkWorkbookParserTest, ChoosesSheetsByNameThenByOrder) {
    struct Sheet {
        QString name;
        int dataRows;
    };
    struct Case {
        const char* what;
        QList<Sheet> sheets;
        int wantSkipped;
        QStringList wantStores;  // each record's store names its sheet
    };
    // The last case, traced: "Income" is taken by name, "January" is the first sheet left and
    // becomes the expense sheet, and "February" is skipped, so the count is 1. "January" leads the
    // store list because expenses come first, whatever the order of the sheets.
    const Case cases[] = {
        {"a single unnamed sheet is the expense sheet", {{"Sheet1", 1}}, 0, {"Sheet1"}},
        {"the first expense name wins, the other counts as skipped",
         {{"Expenses", 1}, {"지출내역", 1}}, 1, {"Expenses"}},
        {"only an income sheet and a guide", {{"Guide", 2}, {"収入一覧", 1}}, 0, {"収入一覧"}},
        {"guides are never read or counted",
         {{"사용안내", 1}, {"使い方ガイド", 1}, {"Guide", 1}, {"카테고리 목록", 1}, {"支出一覧", 1}}, 0, {"支出一覧"}},
        {"a header-only sheet is not counted", {{"지출내역", 1}, {"Notes", 0}, {"More", 1}}, 1, {"지출내역"}},
        {"the first other sheet stands in for a missing expense sheet",
         {{"Income", 1}, {"January", 1}, {"February", 1}}, 1, {"January", "Income"}},
    };
    for (const Case& c : cases) {
        test::XlsxTestWorkbook writer;
        for (const Sheet& sheet : c.sheets) {
            writer.sheet(sheet.name).row(0, kHeader);
            // With dataRows at 0 the loop writes nothing and the sheet has only its header.
            for (int row = 1; row <= sheet.dataRows; ++row)
                writer.row(row, {QStringLiteral("2025-01-15"), QStringLiteral("1000"), {}, sheet.name});
        }
        const BulkWorkbookContent content = parse(writer);
        EXPECT_EQ(content.skippedSheetCount, c.wantSkipped) << c.what;
        QStringList stores;
        for (const BulkRecord& record : content.records) stores << record.store;
        EXPECT_EQ(stores, c.wantStores) << c.what;
    }
}

TEST(BulkWorkbookParserTest, CellTextsFollowTheirKinds) {
    XlsxCell time;
    time.kind = XlsxCell::Kind::time;
    time.time = QTime(7, 5, 9);
    XlsxCell truth;
    truth.kind = XlsxCell::Kind::boolean;
    truth.boolean = true;
    XlsxCell error;
    error.kind = XlsxCell::Kind::error;
    error.text = QStringLiteral("#DIV/0!");
    EXPECT_EQ(bulkCellText(time), "07:05:09");
    EXPECT_EQ(bulkCellText(truth), "true");
    // An error cell gives an empty text even though its text field is set, so "#DIV/0!" never
    // passes for something typed.
    EXPECT_EQ(bulkCellText(error), "");
    EXPECT_EQ(bulkCellText(XlsxCell::ofNumber(12500.0)), "12500");
    // A number gets as many digits as it takes to read the same double back: 17 here, and no
    // decimal point for 12500.0.
    EXPECT_EQ(bulkCellText(XlsxCell::ofNumber(0.1 + 0.2)), "0.30000000000000004");
    EXPECT_EQ(bulkCellText(XlsxCell::ofText(QStringLiteral("  x "))), "x");
}

}  // namespace
}  // namespace quillet
