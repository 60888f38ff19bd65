/*
 * Checks the spreadsheet export of the personal ledger by writing rows to the test database,
 * exporting them to bytes and reading the workbook back. Sheet names, headers and error texts come
 * from the language passed in, so the tests compare them in Korean, English and Japanese. Details
 * such as column widths and number formats are looked up in the XML parts inside the file. The
 * fixture's helpers insert the rows and turn a failed export into its message.
 */
#include "features/spreadsheet/data/data_export_service.h"
#include "base/error.h"
#include "features/spreadsheet/domain/export_localized_strings.h"
#include "features/spreadsheet/spreadsheet_test_fixture.h"
#include "l10n/app_localizations.h"
#include "support/qt_printers.h"

#include <optional>

namespace quillet::test {
namespace {

// Local time, with noon as the default, so the day written to the sheet is the day given here.
qint64 at(QDate day, QTime time = {12, 0}) { return QDateTime(day, time).toMSecsSinceEpoch(); }

class DataExportTest : public SpreadsheetTest {
protected:
    // The only income category gets the id ic_0, which the tests refer to. Incomes are cleared so
    // that a test starts without any, since a single one would add a sheet.
    DataExportTest() {
        setCategories({{"food", "식비"}, {"cafe", "카페"}});
        setIncomeCategories({"급여"});
        db().execute(QStringLiteral("DELETE FROM incomes"));
    }
    // An empty cloud id or an absent memo leaves its column out of the insert instead of storing
    // an empty text.
    void addExpense(const QString& store, double amount, const QString& category, qint64 date,
                    const QString& cloudId = {}, std::optional<QString> memo = std::nullopt) {
        Row row{{"store", store}, {"amount", amount}, {"categoryId", category}, {"date", date}};
        if (!cloudId.isEmpty()) row.set("cloud_id", cloudId);
        if (memo) row.set("memo", *memo);
        db().insert(QStringLiteral("expenses"), row);
    }
    // The id is also stored as the cloud id. A missing category or source leaves that column
    // unset.
    void addIncome(const QString& id, double amount, qint64 date, std::optional<QString> category,
                   std::optional<QString> source) {
        Row row{{"id", id}, {"amount", amount}, {"date", date}, {"cloud_id", id}};
        if (category) row.set("category_id", *category);
        if (source) row.set("source", *source);
        db().insert(QStringLiteral("incomes"), row);
    }
    QByteArray exportBytes(QLocale::Language language = QLocale::Korean, bool withCents = false) {
        const DataExportService service = DataExportService::forPersonalLedger(container);
        return awaitTask(service.exportToBytes(buildExportLocalizedStrings(*lookupAppLocalizations(QLocale(language))),
                                               {.withCents = withCents}));
    }
    // A success returns a text that matches no expected message, so a missing error shows up in
    // the comparison. Only Error is caught; another exception type fails the test directly.
    QString exportError(QLocale::Language language = QLocale::Korean) {
        try {
            exportBytes(language);
        } catch (const Error& error) {
            return error.message();
        }
        return QStringLiteral("(no error)");
    }
};

TEST_F(DataExportTest, ExpensesNewestFirstWithCategoryNamesAndTheIncomeSheet) {
    // Rows below name categories that do not exist, "deleted_category" and "removed", which
    // foreign key checks could refuse.
    db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    addExpense("Mart", 15000, "food", at({2025, 1, 14}), "aaa", QString("장보기"));
    addExpense("Cafe A", 4500, "cafe", at({2025, 1, 15}, {9, 0}), "bbb");
    addExpense("Cafe B", 5500, "cafe", at({2025, 1, 15}, {9, 0}), "ccc");
    addExpense("Gone", 700, "deleted_category", at({2025, 1, 13}), "ddd");
    addIncome("in1", 3000000, at({2025, 1, 25}), QString("ic_0"), QString("회사"));
    addIncome("in2", 50000, at({2025, 1, 20}), std::nullopt, std::nullopt);
    addIncome("in3", 20000, at({2025, 1, 10}), QString("removed"), QString("친구"));

    // Rows are sorted by date, newest first, whatever the order of insertion. Amounts are stored
    // as numbers and have no text, hence the empty second column in the row texts; their values
    // are checked separately.
    const QByteArray bytes = exportBytes();
    const XlsxWorkbook workbook = readBack(bytes);
    ASSERT_EQ(sheetNames(workbook), QStringList({"지출내역", "수입내역"}));
    const XlsxSheet& expenses = workbook.sheets[0];
    EXPECT_EQ(rowTexts(expenses, 0), QStringList({"날짜", "금액", "카테고리", "사용처", "메모"}));
    // Same instant: the greater cloud id first.
    EXPECT_EQ(rowTexts(expenses, 1), QStringList({"2025-01-15", "", "카페", "Cafe B", ""}));
    EXPECT_EQ(rowTexts(expenses, 2), QStringList({"2025-01-15", "", "카페", "Cafe A", ""}));
    EXPECT_EQ(rowTexts(expenses, 3), QStringList({"2025-01-14", "", "식비", "Mart", "장보기"}));
    // An expense whose category is gone is labelled "기타", the word for other.
    EXPECT_EQ(rowTexts(expenses, 4), QStringList({"2025-01-13", "", "기타", "Gone", ""}));
    EXPECT_EQ(expenses.rows[1].cell(1).kind, XlsxCell::Kind::number);
    EXPECT_EQ(expenses.rows[1].cell(1).number, 5500);
    EXPECT_EQ(expenses.rows[1].cell(0).kind, XlsxCell::Kind::text);

    const XlsxSheet& incomes = workbook.sheets[1];
    EXPECT_EQ(rowTexts(incomes, 0), QStringList({"날짜", "금액", "카테고리", "수입처", "메모"}));
    EXPECT_EQ(rowTexts(incomes, 1), QStringList({"2025-01-25", "", "급여", "회사", ""}));
    // Incomes differ here: a missing category and an unknown one both leave the cell blank, and
    // the source is still written when there is one.
    EXPECT_EQ(rowTexts(incomes, 2), QStringList({"2025-01-20", "", "", "", ""}));
    EXPECT_EQ(rowTexts(incomes, 3), QStringList({"2025-01-10", "", "", "친구", ""}));
    EXPECT_EQ(incomes.rows[1].cell(1).number, 3000000);

    // Columns are counted from 1 in the sheet XML, so 4 is the store or income source and 5 the
    // memo. Both sheets must have the same widths.
    for (const QString& sheet : {part(bytes, "xl/worksheets/sheet1.xml"), part(bytes, "xl/worksheets/sheet2.xml")}) {
        EXPECT_TRUE(sheet.contains("<col min=\"1\" max=\"1\" width=\"15.7109375\" customWidth=\"1\"/>"));
        EXPECT_TRUE(sheet.contains("<col min=\"4\" max=\"4\" width=\"18.7109375\" customWidth=\"1\"/>"));
        EXPECT_TRUE(sheet.contains("<col min=\"5\" max=\"5\" width=\"20.7109375\" customWidth=\"1\"/>"));
    }
    const QString styles = part(bytes, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("FF4472C4") && styles.contains("rgb=\"FFFFFFFF\"") && styles.contains("horizontal=\"center\""));
}

// The option changes only the number format, never the stored value: 12.99 stays 12.99 without it,
// and 1250 stays whole with it. The four used rows are the header and three expenses.
TEST_F(DataExportTest, CentsAreKeptAndWholeAmountsStayWhole) {
    addExpense("Diner", 12.99, "food", at({2025, 1, 14}), "x1");
    addExpense("Refund", -7.9, "food", at({2025, 1, 13}), "x2");
    addExpense("Bus", 1250, "food", at({2025, 1, 12}), "x3");
    for (const bool withCents : {true, false}) {
        SCOPED_TRACE(withCents);
        const QByteArray bytes = exportBytes(QLocale::English, withCents);
        const XlsxSheet sheet = readBack(bytes).sheets.value(0);
        ASSERT_EQ(sheet.usedRowCount(), 4);
        EXPECT_DOUBLE_EQ(sheet.rows[1].cell(1).number, 12.99);
        EXPECT_DOUBLE_EQ(sheet.rows[2].cell(1).number, -7.9);
        EXPECT_DOUBLE_EQ(sheet.rows[3].cell(1).number, 1250);
        EXPECT_EQ(part(bytes, "xl/styles.xml").contains("formatCode=\"0.00\""), withCents);
    }
}

// The two sheets are not treated alike. With incomes only, the expense sheet is still written and
// holds just its header; with expenses only, the income sheet is left out.
TEST_F(DataExportTest, OnlyIncomesOrOnlyExpensesDecideTheSheets) {
    addIncome("in1", 3000000, at({2025, 1, 25}), QString("ic_0"), QString("회사"));
    XlsxWorkbook onlyIncomes = readBack(exportBytes(QLocale::Japanese));
    ASSERT_EQ(sheetNames(onlyIncomes), QStringList({"支出一覧", "収入一覧"}));
    EXPECT_EQ(onlyIncomes.sheets[0].usedRowCount(), 1);
    EXPECT_EQ(rowTexts(onlyIncomes.sheets[0], 0), QStringList({"日付", "金額", "カテゴリー", "利用先", "メモ"}));
    EXPECT_EQ(rowTexts(onlyIncomes.sheets[1], 0), QStringList({"日付", "金額", "カテゴリー", "収入源", "メモ"}));
    EXPECT_EQ(onlyIncomes.sheets[1].usedRowCount(), 2);

    db().execute(QStringLiteral("DELETE FROM incomes"));
    addExpense("Mart", 15000, "food", at({2025, 1, 14}), "aaa");
    EXPECT_EQ(sheetNames(readBack(exportBytes(QLocale::English))), QStringList({"Expenses"}));
}

// An empty ledger and a failed read give different texts. Losing the incomes table still ends in
// the "nothing to export" message, but losing the expenses table is reported as a failed fetch.
TEST_F(DataExportTest, NothingOrAFailedReadRaisesTheTexts) {
    EXPECT_EQ(exportError(QLocale::Korean), "내보낼 지출 데이터가 없습니다");
    EXPECT_EQ(exportError(QLocale::English), "No expense data to export");
    // Unreadable incomes count as none.
    db().execute(QStringLiteral("DROP TABLE incomes"));
    EXPECT_EQ(exportError(QLocale::Japanese), "エクスポートする支出データがありません");
    db().execute(QStringLiteral("DROP TABLE expenses"));
    EXPECT_EQ(exportError(QLocale::Korean), "지출 데이터를 가져올 수 없습니다");
    EXPECT_EQ(exportError(QLocale::English), "Cannot fetch expense data");
}

TEST_F(DataExportTest, ALargeLedgerIsWrittenInStepsWithProgress) {
    Database& database = db();
    // One transaction around the 12,000 inserts, as committing each row by itself would make the
    // test slow.
    database.execute(QStringLiteral("BEGIN"));
    // The dates repeat every 700 days, so many rows share an instant. The ids are padded to six
    // digits, which makes their text order the same as their number order.
    for (int i = 0; i < 12000; ++i)
        addExpense(QStringLiteral("Store %1").arg(i), 1000 + i, "food", at(QDate(2024, 1, 1).addDays(i % 700)),
                   QStringLiteral("c%1").arg(i, 6, 10, QLatin1Char('0')));
    database.execute(QStringLiteral("COMMIT"));
    QList<std::pair<int, int>> steps;
    const DataExportService service = DataExportService::forPersonalLedger(container);
    DataExportOptions options;
    // The callback holds a reference to steps, which is safe to use because the export is awaited
    // before steps goes out of scope.
    options.progress = [&steps](int written, int total) { steps.append({written, total}); };
    const QByteArray bytes = awaitTask(
        service.exportToBytes(buildExportLocalizedStrings(*lookupAppLocalizations(QLocale(QLocale::English))), options));
    EXPECT_EQ(steps.size(), 7);  // every 2,000 rows, then the end
    EXPECT_EQ(steps.last(), std::make_pair(12000, 12000));
    const XlsxSheet sheet = readBack(bytes).sheets.value(0);
    // 12,000 expenses plus the header.
    EXPECT_EQ(sheet.usedRowCount(), 12001);
    // The largest offset is 699 days, which gives 2025-11-30, so the first data row must carry
    // that date if the sorting holds across all steps.
    EXPECT_EQ(sheet.rows[1].cell(0).text, QDate(2024, 1, 1).addDays(699).toString("yyyy-MM-dd"));
}

}  // namespace
}  // namespace quillet::test
