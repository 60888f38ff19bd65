/*
 * Builds export workbooks in memory, reads the bytes back with the xlsx reader and compares sheet
 * name, header and cells with the expenses that went in. Styles, column widths and the number
 * format are looked up as raw text in the XML parts of the same zip. Saving to disk and the file
 * name have tests of their own, which need no workbook.
 */
#include "features/expense_search/data/expense_export_workbook.h"
#include "platform/xlsx/xlsx_reader.h"
#include "platform/xlsx/zip_archive_reader.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// The date is built in local time with 15 seconds in it, so the expected cell "2026-12-14 09:30"
// also shows that the export drops the seconds.
Expense expense(double amount, const QString& store, const QString& category, std::optional<QString> memo = std::nullopt) {
    Expense e;
    e.id = 1;
    e.date = QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15)).toMSecsSinceEpoch();
    e.amount = amount;
    e.store = store;
    e.categoryId = category;
    e.memo = std::move(memo);
    return e;
}

// A failed read is recorded but does not stop the test. The caller then gets an empty workbook, so
// it has to assert the sheet count or use sheets.value(0) before it indexes anything.
XlsxWorkbook readBack(const QByteArray& bytes) {
    const Result<XlsxWorkbook> workbook = XlsxReader::read(bytes);
    EXPECT_TRUE(workbook.isSuccess());
    return workbook.isSuccess() ? workbook.value() : XlsxWorkbook{};
}

// A part that cannot be read comes back empty without a failure here; the contains() checks of the
// caller then fail.
QByteArray part(const QByteArray& bytes, const QString& name) {
    ZipArchiveReader zip(bytes, XlsxLimits{});
    EXPECT_TRUE(zip.open().isSuccess());
    const Result<QByteArray> read = zip.read(name);
    return read.isSuccess() ? read.value() : QByteArray();
}

TEST(ExpenseExportWorkbook, SheetAndHeaderFollowTheLanguage) {
    struct Case {
        AppLanguage language;
        QString sheet;
        QStringList header;
        QString other;
    };
    const Case cases[] = {
        {AppLanguage::Korean, "지출내역", {"날짜", "금액", "카테고리", "사용처", "메모"}, "기타"},
        {AppLanguage::Japanese, "支出一覧", {"日付", "金額", "カテゴリー", "利用先", "メモ"}, "その他"},
        {AppLanguage::English, "Expenses", {"Date", "Amount", "Category", "Store", "Memo"}, "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet.toStdString());
        // The expense names the category "gone" while the map knows "food" alone, so its category
        // cell must fall back to the language's word for other.
        const Result<QByteArray> bytes =
            buildExpenseExportWorkbook({expense(100, "Shop", "gone")}, {{"food", "Food"}}, {.language = c.language});
        ASSERT_TRUE(bytes.isSuccess());
        const XlsxWorkbook workbook = readBack(bytes.value());
        ASSERT_EQ(workbook.sheets.size(), 1);
        EXPECT_EQ(workbook.sheets[0].name, c.sheet);
        for (int column = 0; column < 5; ++column) EXPECT_EQ(workbook.sheets[0].rows[0].cell(column).text, c.header[column]);
        EXPECT_EQ(workbook.sheets[0].rows[1].cell(2).text, c.other);  // unknown category id
    }
}

TEST(ExpenseExportWorkbook, RowsKeepTheirValuesStylesAndWidths) {
    // Longer than a cell may be: row 3 must come back cut to exactly kXlsxCellTextLimit
    // characters.
    const QString longMemo(40000, QLatin1Char('m'));
    const QList<Expense> rows = {expense(12345.67, "Mart", "food", QStringLiteral("line one\nline two")),
                                 expense(12.99, "Cafe", "food"), expense(5, "Long", "food", longMemo)};
    const Result<QByteArray> whole = buildExpenseExportWorkbook(rows, {{"food", "Food"}}, {});
    ASSERT_TRUE(whole.isSuccess());
    const XlsxSheet sheet = readBack(whole.value()).sheets.value(0);
    // The header plus three expenses. The assertion guards the row indexes below, where row 0 is
    // the header.
    ASSERT_EQ(sheet.rows.size(), 4);
    EXPECT_EQ(sheet.rows[1].cell(0).text, "2026-12-14 09:30");
    EXPECT_EQ(sheet.rows[1].cell(1).kind, XlsxCell::Kind::number);
    // Without withCents the fraction is cut off, not rounded: 12345.67 gives 12345, where rounding
    // would give 12346.
    EXPECT_EQ(sheet.rows[1].cell(1).number, 12345);
    EXPECT_EQ(sheet.rows[1].cell(2).text, "Food");
    EXPECT_EQ(sheet.rows[1].cell(3).text, "Mart");
    EXPECT_EQ(sheet.rows[1].cell(4).text, "line one\nline two");
    EXPECT_TRUE(sheet.rows[2].cell(4).text.isEmpty());  // no memo: empty (the writer stores no empty text)
    EXPECT_EQ(sheet.rows[3].cell(4).text.size(), kXlsxCellTextLimit);

    const QByteArray styles = part(whole.value(), "xl/styles.xml");
    EXPECT_TRUE(styles.contains("FF4472C4"));
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(styles.contains("FFFFFFFF"));
    EXPECT_TRUE(styles.contains("horizontal=\"center\""));
    const QByteArray sheetXml = part(whole.value(), "xl/worksheets/sheet1.xml");
    // The closing quote is left out on purpose, so "18.7" also matches a width with more decimals,
    // such as 18.71.
    for (const char* width : {"width=\"18.7", "width=\"12.7", "width=\"20.7", "width=\"25.7"})
        EXPECT_TRUE(sheetXml.contains(width)) << width;

    // The same rows with the cents kept and constantMemory on; amounts must now survive with their
    // fraction.
    const Result<QByteArray> dollars = buildExpenseExportWorkbook(rows, {}, {.withCents = true, .constantMemory = true});
    ASSERT_TRUE(dollars.isSuccess());
    const XlsxSheet dollarSheet = readBack(dollars.value()).sheets.value(0);
    EXPECT_DOUBLE_EQ(dollarSheet.rows[1].cell(1).number, 12345.67);
    EXPECT_DOUBLE_EQ(dollarSheet.rows[2].cell(1).number, 12.99);
    EXPECT_TRUE(part(dollars.value(), "xl/styles.xml").contains("formatCode=\"0.00\""));
}

TEST(ExpenseExportWorkbook, AFailedSaveKeepsTheOldFile) {
    TempDir folder;
    const QString path = folder.file(QStringLiteral("export.xlsx"));
    ASSERT_TRUE(saveExportFile(path, "old").isSuccess());
    // Saving to a path that already has a file replaces its content.
    ASSERT_TRUE(saveExportFile(path, "new").isSuccess());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new");
    // QFile refuses to open twice, so it is closed here for the second read below.
    written.close();

    // The save does not create a missing parent folder; it reports a failure.
    EXPECT_TRUE(saveExportFile(folder.file(QStringLiteral("missing/export.xlsx")), "x").isFailure());
    EXPECT_TRUE(saveExportFile(folder.path(), "x").isFailure());  // a folder is no file
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "new");
}

TEST(ExpenseExportWorkbook, FileNameCarriesTheLocalTime) {
    // Hours are padded to two digits (9 becomes 09), and the time goes down to the second.
    EXPECT_EQ(expenseExportFileName(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15))), "expense_export_20261214_093015.xlsx");
}

}  // namespace
}  // namespace quillet::test
