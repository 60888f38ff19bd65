/*
 * Checks the import of the application's own spreadsheet layout: workbook bytes are written to a
 * file, imported through UniversalImportService, and the result is compared with the rows in the
 * database. Some tests skip the file and hand pending entries straight to savePendingEntries, to
 * reach chunking, failures and the event loop. Two ideas run through them: an entry is recognised
 * by an id made from its content and its occurrence, and an import's result carries the ids that
 * undo needs. Row numbers in messages count from 1 with the header included, while the code's row
 * indexes count from 0.
 */
#include "core/database/app_database_config.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/income/data/income_category_providers.h"
#include "features/income/data/income_repository_provider.h"
#include "features/spreadsheet/data/data_export_service.h"
#include "features/spreadsheet/data/universal_import_service.h"
#include "features/spreadsheet/domain/export_localized_strings.h"
#include "features/spreadsheet/domain/import_entry_ids.h"
#include "features/spreadsheet/domain/import_localized_strings.h"
#include "features/spreadsheet/spreadsheet_test_fixture.h"
#include "l10n/app_localizations.h"
#include "support/file_bytes.h"
#include "support/qt_printers.h"
#include "support/statement_log.h"
#include "support/worker_statement_log.h"
#include "support/temp_dir.h"
#include "support/xlsx_test_workbook.h"
#include "support/zip_test_archive.h"

#include <QRandomGenerator>
#include <QTimer>

#include <sys/resource.h>

namespace quillet::test {
namespace {

// Dates are stored as milliseconds at the start of the local day, so expected values are computed
// in the machine's own time zone.
qint64 localMidnight(const QDate& day) { return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch(); }

ImportLocalizedStrings importStrings(QLocale::Language language) {
    return buildImportLocalizedStrings(lookupAppLocalizations(QLocale(language)), {}, {});
}

// A chunk insertion that fails on the given call (counting from 1).
class FailingChunkExpenseRepository : public ExpenseRepositoryImpl {
public:
    explicit FailingChunkExpenseRepository(int failingCall) : _failingCall(failingCall) {}
    QCoro::Task<Result<BatchSaveReport>> saveAllForImport(QList<Expense> expenses) override {
        // Returns before the base class is called, so nothing of the failing chunk is written by
        // this call. With failingCall 2 the first chunk is saved, the second fails and the third
        // is saved again.
        if (++_calls == _failingCall) co_return Failure(QStringLiteral("disk full"));
        Result<BatchSaveReport> saved = co_await ExpenseRepositoryImpl::saveAllForImport(std::move(expenses));
        co_return saved;
    }

private:
    int _failingCall;
    int _calls = 0;
};

class TemplateImportTest : public SpreadsheetTest {
protected:
    TemplateImportTest() {
        // "other" takes the expenses whose category name is not known, so the tests of unknown
        // names depend on it being in the list.
        setCategories({{"food", "식비"}, {"cafe", "카페"}, {"other", "기타"}});
        // The only income category, which gets the id "ic_0".
        setIncomeCategories({"급여"});
        // Both tables start empty, so the tests can compare whole-table counts with what they
        // imported.
        db().execute(QStringLiteral("DELETE FROM expenses"));
        db().execute(QStringLiteral("DELETE FROM incomes"));
    }

    UniversalImportService service() { return UniversalImportService::forPersonalLedger(container); }
    QString fileOf(const QByteArray& bytes) {
        const QString path = dir.file(QStringLiteral("import_%1.xlsx").arg(++files));
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }
    ImportResult importBytes(const QByteArray& bytes, QLocale::Language language = QLocale::Korean) {
        // Kept in a local so that the service lives until the awaited import has finished.
        const UniversalImportService importer = service();
        // fileOf writes a new file for each call. Importing the same bytes again therefore uses
        // another path, and duplicates can only be found by content.
        return awaitTask(importer.importFromXls(fileOf(bytes), importStrings(language)));
    }
    // A 지출내역 sheet: the header and one row per entry (date, amount, category, store).
    static QByteArray expenseWorkbook(const QList<QStringList>& rows) {
        XlsxTestWorkbook workbook;
        workbook.sheet(QStringLiteral("지출내역")).row(0, {"날짜", "금액", "카테고리", "사용처", "메모"});
        // Entry 0 goes to row 1, below the header, and is called row 2 in messages. Entries may be
        // shorter than the header, and the memo is usually left out.
        for (int index = 0; index < rows.size(); ++index) workbook.row(index + 1, rows[index]);
        return workbook.bytes();
    }
    // One expense row as the database holds it. Equality covers all six fields, while the printed
    // form leaves out cloudId: two values that print alike in a failure differ in their ids, or in
    // digits of the amount that the stream rounds away.
    struct StoredExpense {
        QString store;
        double amount;
        QString categoryId;
        qint64 date;
        QString cloudId;
        bool deleted;
        bool operator==(const StoredExpense&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const StoredExpense& e) {
            return out << e.store.toStdString() << " " << e.amount << " " << e.categoryId.toStdString() << " " << e.date
                       << (e.deleted ? " deleted" : "");
        }
    };
    QList<StoredExpense> storedExpenses() {
        QList<StoredExpense> found;
        // Rows with deleted_at set are returned too and marked as deleted. The order by id gives
        // the comparisons a fixed sequence.
        for (const Row& row : db().query(QStringLiteral(
                 "SELECT store, amount, categoryId, date, cloud_id, deleted_at FROM expenses ORDER BY id")))
            found.append({row.value("store").toString(), row.value("amount").toDouble(), row.value("categoryId").toString(),
                          row.value("date").toLongLong(), row.value("cloud_id").toString(),
                          !row.value("deleted_at").isNull()});
        return found;
    }
    // Distinct expenses of one store over thirty days, rows from 1.
    static QList<PendingImportExpense> shopExpenses(int count) {
        QList<PendingImportExpense> pending;
        for (int index = 0; index < count; ++index) {
            Expense expense;
            expense.store = QStringLiteral("Shop");
            // The amount keeps entries apart when the dates repeat: index 0 and index 30 both fall
            // on 1 January, with amounts 100 and 130. Without it, larger lists would hold equal
            // entries and need occurrence numbers.
            expense.amount = 100 + index;
            expense.date = localMidnight(QDate(2025, 1, 1).addDays(index % 30));
            // The row is the sheet index below a header, so a message about this entry shows index
            // + 2: entry 600 has row 601 and is reported as row 602.
            pending.append({expense, index + 1});
        }
        return pending;
    }
    int count(const QString& table) {
        // Counts deleted rows that are still in the table as well. The name is pasted into the
        // statement, so pass only fixed table names.
        return db().query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table).first().value("n").toInt();
    }

    TempDir dir;
    int files = 0;
};

// Pins the exact texts because stored rows are recognised by ids derived from them. If the date
// form, the amount text or a separator changed, entries imported earlier would get other ids and
// could be imported again after an edit.
TEST(ImportEntryIdsTest, IdsAndTextsAreExact) {
    const qint64 jan15 = localMidnight({2025, 1, 15});
    EXPECT_EQ(ImportEntryIds::expenseContentKey(jan15, 500, "Cafe"), "expense:2025-01-15:500.0:Cafe");
    // An income without a source keeps the last colon, so its key has the same number of fields as
    // one with a source.
    EXPECT_EQ(ImportEntryIds::incomeContentKey(localMidnight({2025, 1, 25}), 3000000, std::nullopt),
              "income:2025-01-25:3000000.0:");
    // The same key with occurrence 0 and 1 gives two different ids, which is how equal rows of one
    // file stay separate entries.
    const struct {
        const char* key;
        int occurrence;
        const char* id;
    } ids[] = {
        {"expense:2025-01-15:500.0:Cafe", 0, "ad5e5e81-e0c0-59df-b2ed-d3f24fc873e3"},
        {"expense:2025-01-15:500.0:Cafe", 1, "cb47bb60-9b58-5d16-bbc6-83708262712d"},
        {"income:2025-01-25:3000000.0:", 0, "cb6476c3-b0d2-50a3-b929-2d80c2edec33"},
    };
    for (const auto& c : ids) EXPECT_EQ(ImportEntryIds::importId(c.key, c.occurrence), c.id) << c.key;
    // Occurrences are counted per key and not per position: the second "a" gets 1 although it is
    // third in the list, and "b" between them starts at 0.
    EXPECT_EQ(ImportEntryIds::importIds({"a", "b", "a"}),
              QStringList({ImportEntryIds::importId("a", 0), ImportEntryIds::importId("b", 0), ImportEntryIds::importId("a", 1)}));

    // Whole amounts keep a ".0", and fractions use the shortest digits that read back as the same
    // double, so 0.1 + 0.2 shows its full tail. The switch to an exponent lies between 0.000001,
    // written plainly, and 1e-7. At the large end 1e20 is still written out in full.
    const std::pair<double, const char*> amounts[] = {
        {500, "500.0"}, {12.5, "12.5"}, {1e-7, "1e-7"}, {0.1 + 0.2, "0.30000000000000004"}, {12.99, "12.99"},
        {1e20, "100000000000000000000.0"}, {0.000001, "0.000001"}, {-3, "-3.0"},
    };
    for (const auto& [amount, text] : amounts) EXPECT_EQ(ImportEntryIds::amountText(amount), text) << amount;
    // The month and day are padded to two digits, but a year below 1000 is not.
    EXPECT_EQ(ImportEntryIds::dateKey(localMidnight({987, 3, 4})), "987-03-04");
}

TEST(ImportResultTest, SummaryLines) {
    const ImportLocalizedStrings ko = importStrings(QLocale::Korean);
    // The same counts are summarised with and without strings: a result that carries none falls
    // back to English. A failure shows its own message, or "Unknown error" when that is empty.
    const struct {
        ImportResult result;
        const char* summary;
    } cases[] = {
        {ImportResult::success({}, 10, 2, {}, {}, {}, ko, 12), "총 12건 중 10건 가져오기 완료"},
        {ImportResult::success({}, 10, 2, {}, {}, {}, std::nullopt, 12), "Imported 10 of 12 records"},
        {ImportResult::failure("broken", {"row 2"}), "broken"},
        {ImportResult::failure(""), "Unknown error"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result.summary(), c.summary);
    const ImportResult failed = ImportResult::failure("broken", {"row 2"});
    EXPECT_EQ(failed.errors, QStringList{"row 2"});
    // A failure made this way carries no strings.
    EXPECT_FALSE(failed.strings.has_value());
}

TEST_F(TemplateImportTest, TheSameFileTwiceSavesNothingTheSecondTime) {
    QList<QStringList> rows;
    // The day is not padded, so this also covers dates such as "2025-01-1". The twelve dates
    // differ, so no two rows of the file are equal.
    for (int day = 1; day <= 12; ++day) rows << QStringList{QStringLiteral("2025-01-%1").arg(day), "1000", "식비", "마트"};
    const QByteArray file = expenseWorkbook(rows);
    const ImportResult first = importBytes(file);
    ASSERT_TRUE(first.isSuccess) << first.summary().toStdString();
    EXPECT_EQ(first.successCount, 12);
    EXPECT_EQ(first.importedExpenseIds.size(), 12);
    const ImportResult second = importBytes(file);
    // Finding only known entries is a success with a count of zero. The skipped rows show up as a
    // notice and still count in the total.
    EXPECT_TRUE(second.isSuccess);
    EXPECT_EQ(second.successCount, 0);
    EXPECT_EQ(second.totalCount, 12);
    EXPECT_EQ(second.notices, QStringList{importStrings(QLocale::Korean).importInfoDuplicatesSkipped(12)});
    EXPECT_EQ(second.summary(), "총 12건 중 0건 가져오기 완료");
    // A third import of the same file, this time in English: the summary follows the strings given
    // to that import and not those of the earlier ones.
    EXPECT_EQ(importBytes(file, QLocale::English).summary(), "Imported 0 of 12 records");
    EXPECT_EQ(count("expenses"), 12);
}

TEST_F(TemplateImportTest, StoredDeletedAndEditedEntriesAreNotBroughtBack) {
    const qint64 jan15 = localMidnight({2025, 1, 15});
    const QString key = ImportEntryIds::expenseContentKey(jan15, 500, "Cafe");
    {
        SCOPED_TRACE("two equal rows and one equal expense stored");
        // Stored without a cloud_id, like an expense that did not come from an import, so only its
        // content can match.
        db().insert(QStringLiteral("expenses"), Row{{"store", "Cafe"}, {"amount", 500.0}, {"categoryId", "cafe"}, {"date", jan15}});
        const ImportResult result = importBytes(expenseWorkbook({{"2025-01-15", "500", "카페", "Cafe"}, {"2025-01-15", "500", "카페", "Cafe"}}));
        // The stored expense accounts for one of the two equal rows, and the other is new.
        // Dropping both would lose a real second purchase, and saving both would store the first
        // one twice.
        EXPECT_EQ(result.successCount, 1);
        EXPECT_EQ(result.notices, QStringList{importStrings(QLocale::Korean).importInfoDuplicatesSkipped(1)});
        ASSERT_EQ(storedExpenses().size(), 2);
        // The saved row keeps occurrence 1, its place in the file. A later import of the same file
        // then derives the same id for it.
        EXPECT_EQ(storedExpenses()[1].cloudId, ImportEntryIds::importId(key, 1));
    }
    db().execute(QStringLiteral("DELETE FROM expenses"));
    {
        SCOPED_TRACE("an imported expense deleted");
        const QByteArray file = expenseWorkbook({{"2025-01-15", "500", "카페", "Cafe"}});
        const ImportResult first = importBytes(file);
        ASSERT_EQ(first.importedExpenseIds.size(), 1);
        ExpenseRepositoryImpl repository;
        // The removal leaves the row in the table, as the count of 1 below shows, and that row is
        // what lets the next import recognise the entry.
        ASSERT_TRUE(repository.remove(first.importedExpenseIds[0]).isSuccess());
        const ImportResult again = importBytes(file);
        EXPECT_TRUE(again.isSuccess);
        EXPECT_EQ(again.successCount, 0);
        // Deleted entries have a notice of their own, apart from the one for duplicates, so the
        // user can tell why a row did not come back.
        EXPECT_EQ(again.notices, QStringList{importStrings(QLocale::Korean).importInfoDeletedSkipped(1)});
        EXPECT_EQ(count("expenses"), 1);
    }
    db().execute(QStringLiteral("DELETE FROM expenses"));
    {
        SCOPED_TRACE("an imported expense whose amount was edited");
        const QByteArray file = expenseWorkbook({{"2025-01-15", "500", "카페", "Cafe"}});
        ASSERT_EQ(importBytes(file).successCount, 1);
        // The content no longer matches the file: the row says 500 and the ledger 650. Only the id
        // kept from the first import still ties them together, and the edited amount must not be
        // joined by a second copy.
        db().execute(QStringLiteral("UPDATE expenses SET amount = 650"));
        const ImportResult again = importBytes(file);
        EXPECT_EQ(again.successCount, 0);
        EXPECT_EQ(again.notices, QStringList{importStrings(QLocale::Korean).importInfoDuplicatesSkipped(1)});
        EXPECT_EQ(count("expenses"), 1);
    }
}

// The stored ids are looked up 500 at a time: imported rows edited since
// (found by id only) are known again in the first, middle and last lookup.
TEST_F(TemplateImportTest, EditedEntriesAreKnownInEveryLookupOfALargeFile) {
    // 1001 is the smallest count that needs a third lookup: 500, 500 and 1.
    const QList<PendingImportExpense> pending = shopExpenses(1001);
    const ImportLocalizedStrings ko = importStrings(QLocale::Korean);
    const UniversalImportService importer = service();
    ASSERT_EQ(awaitTask(importer.savePendingEntries({}, "수입내역", ko, pending, {}, 0)).successCount, 1001);
    // The shop amounts are whole numbers, so adding 0.5 cannot make an edited row equal to another
    // entry's content. The offsets pick the first, the 701st and the last of the 1001 rows in id
    // order.
    db().execute(QStringLiteral("UPDATE expenses SET amount = amount + 0.5 WHERE rowid IN (SELECT rowid FROM expenses "
                                "ORDER BY id LIMIT 1 OFFSET 0) OR rowid IN (SELECT rowid FROM expenses ORDER BY id LIMIT 1 "
                                "OFFSET 700) OR rowid IN (SELECT rowid FROM expenses ORDER BY id LIMIT 1 OFFSET 1000)"));
    const ImportResult again = awaitTask(importer.savePendingEntries({}, "수입내역", ko, pending, {}, 0));
    EXPECT_TRUE(again.isSuccess);
    EXPECT_EQ(again.successCount, 0);
    EXPECT_TRUE(again.errors.isEmpty()) << again.errors.join('\n').toStdString();
    // The three edited rows are counted together with the 998 that still match by content, so a
    // lookup that was left out would show here as a smaller number and as rows saved again.
    EXPECT_EQ(again.notices, QStringList{ko.importInfoDuplicatesSkipped(1001)});
    EXPECT_EQ(count("expenses"), 1001);
}

TEST_F(TemplateImportTest, RowsGiveEntriesMessagesOrSilentSkips) {
    XlsxTestWorkbook workbook;
    // This header is row 1 in the messages, so workbook.row(1, ...) is reported as row 2.
    workbook.sheet(QStringLiteral("지출내역")).row(0, {"날짜", "금액", "카테고리", "사용처", "메모"});
    workbook.row(1, {"1999-12-31", "500", "식비", "마트"});     // too old: row 2
    workbook.row(2, {" ", "500", "식비", "마트"});              // blank date: silent
    workbook.text(3, 0, "2025-01-03");                         // one cell: silent
    workbook.row(4, {"2025-01-04", "700", "모르는것", ""});      // unknown category
    workbook.row(5, {"2025-13-01", "700"});                    // row 6
    workbook.row(6, {"2025-01-06", "abc"});                    // row 7
    // Typed cells instead of texts: a real date, a fractional amount and a number where the
    // category name belongs. The store cell is left empty and the memo has spaces around it.
    workbook.date(7, 0, QDate(2025, 1, 7)).number(7, 1, 12.5).number(7, 2, 15000).text(7, 4, " 점심 ");
    workbook.sheet(QStringLiteral("수입내역")).row(0, {"날짜", "금액", "카테고리", "수입처", "메모"});
    workbook.row(1, {"2025-01-25", "3000000", "급여", "회사"});
    // Neither the category is known nor a source given, so the category text has to survive as the
    // source.
    workbook.row(2, {"2025-01-26", "50000", "보너스", ""});
    // Rows 3 to 5 of this sheet are left out. The message must still say row 7, which shows that
    // the numbering follows the sheet and not the count of rows read.
    workbook.row(6, {"2025-01-27", "-5", "급여"});              // 수입내역 row 7
    const ImportResult result = importBytes(workbook.bytes());
    ASSERT_TRUE(result.isSuccess) << result.summary().toStdString();
    const ImportLocalizedStrings ko = importStrings(QLocale::Korean);
    // Expense messages come first, then those for incomes, which name their sheet because both
    // sheets number their rows from the top. The silent skips leave no message.
    EXPECT_EQ(result.errors, QStringList({ko.importErrorDateTooOld(2), ko.importErrorDateFormatInvalid(6),
                                          ko.importErrorAmountInvalid(7), "수입내역 7행: 금액이 올바르지 않습니다"}));
    // Two expenses and two incomes: successCount covers both kinds and incomeCount only the
    // second.
    EXPECT_EQ(result.successCount, 4);
    EXPECT_EQ(result.incomeCount, 2);
    EXPECT_EQ(result.totalCount, 4 + 6);  // five expense rows and one income row skipped
    // Both unknown categories end in "other", and the category text stands in for the empty store,
    // with the number 15000 read as "15000". The id is made after that substitution, so the
    // expected keys contain the text taken over and not an empty store.
    EXPECT_EQ(storedExpenses(),
              QList<StoredExpense>({{"모르는것", 700, "other", localMidnight({2025, 1, 4}),
                                     ImportEntryIds::importId(ImportEntryIds::expenseContentKey(localMidnight({2025, 1, 4}), 700, "모르는것"), 0), false},
                                    {"15000", 12.5, "other", localMidnight({2025, 1, 7}),
                                     ImportEntryIds::importId(ImportEntryIds::expenseContentKey(localMidnight({2025, 1, 7}), 12.5, "15000"), 0), false}}));
    EXPECT_EQ(db().query("SELECT memo FROM expenses ORDER BY id").last().value("memo").toString(), "점심");
    const QList<Row> incomes = db().query("SELECT id, category_id, source FROM incomes ORDER BY date");
    ASSERT_EQ(incomes.size(), 2);
    EXPECT_EQ(incomes[0].value("category_id").toString(), "ic_0");
    EXPECT_EQ(incomes[0].value("source").toString(), "회사");
    // An income with an unknown category is stored without one, whereas an expense falls back to
    // "other".
    EXPECT_TRUE(incomes[1].value("category_id").isNull());
    EXPECT_EQ(incomes[1].value("source").toString(), "보너스");
    // For incomes the derived id is the row's own id. For expenses it is kept in cloud_id, beside
    // a separate id.
    EXPECT_EQ(incomes[0].value("id").toString(),
              ImportEntryIds::importId(ImportEntryIds::incomeContentKey(localMidnight({2025, 1, 25}), 3000000, QString("회사")), 0));
}

TEST_F(TemplateImportTest, SheetsAreChosenByNameInEveryLanguage) {
    const ImportLocalizedStrings ko = importStrings(QLocale::Korean);
    {
        SCOPED_TRACE("only Sheet1");
        XlsxTestWorkbook workbook;
        // The header names two columns while the row fills four, and the row is still accepted
        // without a message.
        workbook.sheet("Sheet1").row(0, {"date", "amount"}).row(1, {"2025-01-02", "900", "카페", "Cafe"});
        const ImportResult result = importBytes(workbook.bytes());
        EXPECT_EQ(result.successCount, 1);
        EXPECT_TRUE(result.errors.isEmpty());
    }
    {
        SCOPED_TRACE("only a guide");
        XlsxTestWorkbook workbook;
        // The second row would pass as an expense on another sheet. It is ignored because the
        // sheet's name marks it as a guide, which leaves nothing to import.
        workbook.sheet("Guide").row(0, {"=== Guide ==="}).row(1, {"2025-01-02", "900"});
        const ImportResult result = importBytes(workbook.bytes());
        EXPECT_FALSE(result.isSuccess);
        EXPECT_EQ(result.errorMessage, ko.importErrorNoData);
    }
    {
        SCOPED_TRACE("a third sheet with rows");
        XlsxTestWorkbook workbook;
        workbook.sheet("Expenses").row(0, {"date"}).row(1, {"2025-02-02", "900", "", "Shop"});
        workbook.sheet("Income").row(0, {"date"}).row(1, {"2025-02-03", "100", "", "Work"});
        // Only this sheet is counted in the warning: "Empty" has no rows to lose, and the Korean
        // guide sheet is known by its name.
        workbook.sheet("Notes").row(0, {"anything"});
        workbook.sheet("Empty");
        workbook.sheet("사용안내").row(0, {"guide"});
        const ImportResult result = importBytes(workbook.bytes());
        EXPECT_EQ(result.successCount, 2);
        ASSERT_FALSE(result.errors.isEmpty());
        // The warning about ignored sheets comes before any message about rows.
        EXPECT_EQ(result.errors.first(), ko.importWarningSheetsIgnored(1));
    }
    db().execute(QStringLiteral("DELETE FROM expenses"));
    db().execute(QStringLiteral("DELETE FROM incomes"));
    // The template as generated: its three examples and its one income, a
    // Japanese one read while the application runs in English.
    for (const auto& [templateLanguage, importLanguage] : {std::pair{QLocale::Japanese, QLocale::English},
                                                          std::pair{QLocale::Korean, QLocale::Korean}}) {
        SCOPED_TRACE(QLocale::languageToString(templateLanguage).toStdString());
        db().execute(QStringLiteral("DELETE FROM expenses"));
        db().execute(QStringLiteral("DELETE FROM incomes"));
        const UniversalImportService generator = service();
        // The category names passed in exist in the test's ledger, so the examples written into
        // the template find their categories again on import.
        const QByteArray bytes = awaitTask(generator.generateTemplateBytes(
            buildImportLocalizedStrings(lookupAppLocalizations(QLocale(templateLanguage)), {"식비", "카페", "기타"}, {"급여"})));
        const ImportResult result = importBytes(bytes, importLanguage);
        ASSERT_TRUE(result.isSuccess) << result.summary().toStdString();
        // Three expenses and one income. A Japanese template has to give the same numbers as a
        // Korean one, although the import runs with strings of another language.
        EXPECT_EQ(result.successCount, 4);
        EXPECT_EQ(result.incomeCount, 1);
        EXPECT_TRUE(result.errors.isEmpty()) << result.errors.join("\n").toStdString();
        const QList<StoredExpense> stored = storedExpenses();
        ASSERT_EQ(stored.size(), 3);
        EXPECT_EQ(stored[0].categoryId, "food");
        EXPECT_EQ(stored[0].store, "식비");
        EXPECT_EQ(stored[0].amount, 15000);
        EXPECT_EQ(stored[0].date, localMidnight({2025, 1, 15}));
        EXPECT_EQ(db().query("SELECT category_id FROM incomes").first().value("category_id").toString(), "ic_0");
        // And the undo removes all four.
        const UniversalImportService undoer = service();
        // A service that took no part in the import can undo it, because the ids to remove are in
        // the result.
        EXPECT_EQ(undoer.undoImport(result), 4);
        EXPECT_EQ(count("expenses") + count("incomes"), 0);
    }
}

TEST_F(TemplateImportTest, FailuresBeforeAnyRowAreResults) {
    const ImportLocalizedStrings ko = importStrings(QLocale::Korean);
    const UniversalImportService importer = service();
    // A file that is not there has a message of its own, separate from one that cannot be read.
    EXPECT_EQ(awaitTask(importer.importFromXls(dir.file("missing.xlsx"), ko)).errorMessage, ko.importErrorFileNotFound);
    const ImportResult garbage = importBytes("not a workbook");
    EXPECT_FALSE(garbage.isSuccess);
    ASSERT_TRUE(garbage.errorMessage);
    // Only the first four characters are compared, since the rest of the message carries the
    // reader's own detail.
    EXPECT_TRUE(garbage.errorMessage->startsWith(ko.importErrorGeneric(QString()).left(4))) << garbage.summary().toStdString();
    db().execute(QStringLiteral("DELETE FROM categories"));
    // Without this reset the service could go on using the categories it loaded for an earlier
    // import, and the empty table would not be noticed.
    CategoryService::resetCacheForTesting();
    const ImportResult noCategories = importBytes(expenseWorkbook({{"2025-01-15", "500"}}));
    // With no categories at all there is nothing for an expense to fall back to, so the import
    // fails as a whole and writes no row.
    EXPECT_FALSE(noCategories.isSuccess);
    EXPECT_EQ(count("expenses"), 0);
}

TEST_F(TemplateImportTest, RowAndSizeLimits) {
    const ImportLocalizedStrings ko = importStrings(QLocale::Korean);
    const auto rowsWorkbook = [](int expenseRows, int incomeRows) {
        XlsxTestWorkbook workbook;
        workbook.sheet("지출내역").row(0, {"날짜"});
        // The amount is the row number, so rows sharing a date still differ and none is dropped as
        // a duplicate.
        for (int row = 1; row <= expenseRows; ++row) workbook.text(row, 0, "2025-03-01").number(row, 1, row);
        workbook.sheet("수입내역").row(0, {"날짜"});
        for (int row = 1; row <= incomeRows; ++row) workbook.text(row, 0, "2025-03-01").number(row, 1, row);
        return workbook.bytes();
    };
    // The limit applies to both sheets together and is inclusive: 4000 + 1000 = 5000 is accepted,
    // and one more income below makes 5001.
    EXPECT_EQ(importBytes(rowsWorkbook(4000, 1000)).successCount, 5000);
    const ImportResult refused = importBytes(rowsWorkbook(4000, 1001));
    EXPECT_FALSE(refused.isSuccess);
    EXPECT_EQ(refused.errorMessage, ko.importErrorTooManyRows(5000));
    // Blank rows in between count too.
    XlsxTestWorkbook sparse;
    // Index 5001 with the header at 0 puts 5000 blank rows before the single filled one. The sheet
    // thus spans 5001 rows below its header, one over the limit.
    sparse.sheet("지출내역").row(0, {"날짜"}).row(5001, {"2025-03-01", "1"});
    EXPECT_EQ(importBytes(sparse.bytes()).errorMessage, ko.importErrorTooManyRows(5000));

    // A workbook padded by an unreferenced part to exactly the size limit.
    const auto randomBytes = [](qsizetype size) {
        QByteArray bytes(size, '\0');
        // The fixed seed yields the same bytes in each round and each run, so the archive's size
        // depends only on the padding size.
        QRandomGenerator random(7);
        for (char& byte : bytes) byte = char(random.generate());
        return bytes;
    };
    // Starts a little under the limit to leave room for the other parts and the archive's own
    // records. The loop below corrects the guess.
    qsizetype paddingSize = UniversalImportService::kMaxImportFileBytes - 4096;
    const QByteArray sheet = "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>2025-03-02</t></is></c>"
                             "<c r=\"B2\"><v>4</v></c></row>";
    QByteArray exact;
    // Deflating random bytes keeps their size, so a few rounds reach the limit.
    for (int attempt = 0; attempt < 8 && exact.size() != UniversalImportService::kMaxImportFileBytes; ++attempt) {
        QList<std::pair<QString, QByteArray>> entries = handWrittenWorkbookEntries(sheet);
        entries.append({QStringLiteral("xl/media/pad.bin"), randomBytes(paddingSize)});
        exact = zipArchive(entries);
        // The error of one round is added to the next padding: an archive 300 bytes short gets 300
        // more, and one that is 300 too long gets 300 fewer.
        paddingSize += UniversalImportService::kMaxImportFileBytes - exact.size();
    }
    // An assertion that stops the test, because the two checks that follow mean something only at
    // exactly the limit.
    ASSERT_EQ(exact.size(), UniversalImportService::kMaxImportFileBytes);
    EXPECT_EQ(importBytes(exact).successCount, 1);
    // One byte more is refused although the workbook still has a single data row. The size limit
    // shares its message with the row limit, so the text speaks of 5000 rows here too.
    const ImportResult tooLarge = importBytes(exact + QByteArray(1, '\0'));
    EXPECT_EQ(tooLarge.errorMessage, ko.importErrorTooManyRows(5000));
}

TEST_F(TemplateImportTest, AHugeSheetIsRefusedByTheReadersBudget) {
    QByteArray sheet;
    // The amount equals the row number and the cells have the plainest form, so the number of rows
    // is the one unusual thing about this workbook.
    for (int row = 1; row <= 200000; ++row)
        sheet += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row) +
                 "\" t=\"inlineStr\"><is><t>2025-03-02</t></is></c><c r=\"B" + QByteArray::number(row) + "\"><v>" +
                 QByteArray::number(row) + "</v></c></row>";
    const QByteArray bytes = handWrittenWorkbook(sheet);
    XlsxLimits limits;
    // One header row and the 5000 rows an import accepts make 5001.
    limits.sheetRowBudget = 5001;
    const Result<XlsxWorkbook> read = XlsxReader::read(bytes, limits);
    // Going over the budget is not a read error: the read succeeds with the rows built so far, and
    // the flag tells the caller that there were more.
    ASSERT_TRUE(read.isSuccess()) << read.message().toStdString();
    EXPECT_TRUE(read.value().sheets[0].overRowBudget);
    EXPECT_EQ(read.value().sheets[0].rows.size(), 5001);  // nothing past the budget was built
    // The default limits take the same 200000 rows without raising the flag, so the budget above
    // is a choice of the caller and not the reader's default.
    EXPECT_FALSE(XlsxReader::read(bytes).value().sheets[0].overRowBudget);

    const ImportResult result = importBytes(bytes);
    EXPECT_EQ(result.errorMessage, importStrings(QLocale::Korean).importErrorTooManyRows(5000));
    // The peak memory is only recorded, not checked. It is the peak of the whole process, so tests
    // that ran earlier in it count too, and Linux gives it in KiB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    RecordProperty("peak_rss_kib", std::to_string(usage.ru_maxrss));
}

TEST_F(TemplateImportTest, AFailedChunkKeepsTheOthersAndTheirUndo) {
    auto expenses = std::make_shared<FailingChunkExpenseRepository>(2);
    // Built by hand instead of through service(), so that the failing expense repository takes the
    // place of the usual one. The income side stays the container's own.
    const UniversalImportService importer(expenses, CategoryService::instance(), container.read(incomeRepositoryProvider),
                                          container.read(incomeCategoryRepositoryProvider));
    const QList<PendingImportExpense> pending = shopExpenses(1200);
    const ImportLocalizedStrings ko = importStrings(QLocale::Korean);
    const ImportResult result = awaitTask(importer.savePendingEntries({}, "수입내역", ko, pending, {}, 0));
    ASSERT_TRUE(result.isSuccess);
    // 1200 entries are saved as chunks of 500, 500 and 200. Without the second, 500 + 200 = 700
    // remain.
    EXPECT_EQ(result.successCount, 700);
    EXPECT_EQ(result.totalCount, 1200);
    // There is one message for each entry of the failed chunk. Those are entries 500 to 999 with
    // rows 501 to 1000, reported as 502 to 1001.
    ASSERT_EQ(result.errors.size(), 500);
    EXPECT_EQ(result.errors.first(), ko.importErrorSaveFailed(502));
    EXPECT_EQ(result.errors.last(), ko.importErrorSaveFailed(1001));
    // Only ids that were really saved are listed, so undo does not look for the 500 that failed.
    EXPECT_EQ(result.importedExpenseIds.size(), 700);
    EXPECT_EQ(count("expenses"), 700);
    EXPECT_EQ(importer.undoImport(result), 700);
    EXPECT_EQ(count("expenses"), 0);
}

// A row the store refuses (here a trigger of the file, seen by every
// connection: the chunks are stored on the worker's) fails alone: its chunk
// is stored again row by row, so the rows around it, in its chunk and in the
// others, are saved and their undo removes them.
TEST_F(TemplateImportTest, OneRefusedRowAmongGoodOnesIsReportedAloneAndTheRestSaved) {
    // ABORT takes back the refused statement alone and leaves its transaction open, so what
    // becomes of the rest of the chunk is up to the importer.
    db().exec(QStringLiteral("CREATE TRIGGER refuse_one_import_row BEFORE INSERT ON expenses "
                             "WHEN NEW.store = 'Refused' BEGIN SELECT RAISE(ABORT, 'refused by the store'); END"));
    QList<PendingImportExpense> pending = shopExpenses(700);
    // Entry 600 lies inside the second chunk, which holds 500 to 699, so it has good neighbours on
    // both sides. Its row is 601 and its message says 602.
    pending[600].expense.store = QStringLiteral("Refused");
    QList<PendingImportIncome> incomes;
    for (int index = 0; index < 3; ++index) {
        Income income;
        income.amount = 1000 + index;
        income.date = localMidnight({2025, 1, 25});
        // The middle one of three incomes is refused. It has row 2, so the message says row 3.
        income.source = index == 1 ? QStringLiteral("Refused") : QStringLiteral("회사");
        incomes.append({income, index + 1});
    }
    db().exec(QStringLiteral("CREATE TRIGGER refuse_one_import_income BEFORE INSERT ON incomes "
                             "WHEN NEW.source = 'Refused' BEGIN SELECT RAISE(ABORT, 'refused by the store'); END"));
    const ImportLocalizedStrings ko = importStrings(QLocale::Korean);
    const UniversalImportService importer = service();
    const ImportResult result = awaitTask(importer.savePendingEntries({}, "수입내역", ko, pending, incomes, 0));
    db().exec(QStringLiteral("DROP TRIGGER refuse_one_import_row; DROP TRIGGER refuse_one_import_income"));
    ASSERT_TRUE(result.isSuccess);
    // One message for each refused entry and none for the others in its chunk. The income's
    // message is prefixed with the sheet name that was passed to savePendingEntries.
    EXPECT_EQ(result.errors, QStringList({ko.importErrorSaveFailed(602), QStringLiteral("수입내역 ") + ko.importErrorSaveFailed(3)}));
    // 699 of 700 expenses and 2 of 3 incomes. The total of 703 still includes the two refused
    // ones.
    EXPECT_EQ(result.successCount, 699 + 2);
    EXPECT_EQ(result.totalCount, 703);
    EXPECT_EQ(result.importedExpenseIds.size(), 699);
    EXPECT_EQ(result.importedIncomeIds.size(), 2);
    EXPECT_EQ(count("expenses"), 699);
    EXPECT_EQ(count("incomes"), 2);
    EXPECT_EQ(db().queryValue(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE store = 'Refused'")).toInt(), 0);
    EXPECT_EQ(importer.undoImport(result), 701);
    EXPECT_EQ(count("expenses"), 0);
}

// The saving hands the event loop back between its steps: the window's own
// writes land meanwhile, every chunk is still saved whole, and the undo takes
// the import's rows and nothing the window wrote.
TEST_F(TemplateImportTest, TheWindowWritesBetweenTheChunksAndTheUndoLeavesItsRows) {
    // A chunk is stored on the worker's connection: the window's writes wait
    // for its lock as they do in the application.
    AppDatabaseConfig::setBusyTimeoutMs(AppDatabaseConfig::kDefaultBusyTimeoutMs);
    // Sets the timeout on the connection that is already open in this test. Without it, a write
    // that met the worker's lock could fail at once.
    db().exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(AppDatabaseConfig::kDefaultBusyTimeoutMs));
    int windowWrites = 0;
    QTimer window;
    QObject::connect(&window, &QTimer::timeout, [&] {
        // The rows have no cloud_id and their store is not "Shop", so neither the import nor its
        // undo can take them for its own.
        db().insert(QStringLiteral("expenses"), Row{{"store", "window"}, {"amount", 1.0}, {"categoryId", "food"},
                                                    {"date", localMidnight({2025, 2, 1})}});
        ++windowWrites;
    });
    // An interval of zero fires each time the event loop gets a turn. The timer shares its thread
    // with the awaiting test, so it can write only while the import has given control back.
    window.start(0);
    const UniversalImportService importer = service();
    const ImportResult result =
        awaitTask(importer.savePendingEntries({}, "수입내역", importStrings(QLocale::Korean), shopExpenses(1200), {}, 0));
    // Stopped before the counts are taken, so windowWrites no longer changes while the rows are
    // compared with it.
    window.stop();
    ASSERT_TRUE(result.isSuccess);
    EXPECT_EQ(result.successCount, 1200);
    EXPECT_GE(windowWrites, 3);  // at least once before each of the three chunks
    EXPECT_EQ(count("expenses"), 1200 + windowWrites);
    EXPECT_EQ(importer.undoImport(result), 1200);
    // What is left is exactly the number of rows the window wrote, so undo went by the import's
    // ids and not by the time at which rows appeared.
    EXPECT_EQ(count("expenses"), windowWrites);
}

TEST_F(TemplateImportTest, StatementsAreBatchedPerKind) {
    const QList<PendingImportExpense> expenses = shopExpenses(1001);
    QList<PendingImportIncome> incomes;
    for (int index = 0; index < 3; ++index) {
        Income income;
        income.amount = 1000 + index;
        income.date = localMidnight({2025, 1, 25});
        // No source is set, and the amounts differ so that the three incomes on one day are not
        // equal.
        incomes.append({income, index + 1});
    }
    // Both logs are attached before the import starts, one to each connection. Comparing them
    // shows where a statement ran as well as how often.
    StatementLog window(db());
    WorkerStatementLog worker(ExpenseDatabase::instance().openDatabase());
    const UniversalImportService importer = service();
    const ImportResult result =
        awaitTask(importer.savePendingEntries({}, "수입내역", importStrings(QLocale::Korean), expenses, incomes, 0));
    EXPECT_EQ(result.successCount, 1004);
    // The repositories split their lookups by 500 values: 1001 ids take three.
    EXPECT_EQ(worker.startingWith("SELECT cloud_id FROM expenses WHERE cloud_id IN").size(), 3);
    // The match by content takes a single statement for all 1001 expenses, unlike the match by id,
    // which is split.
    EXPECT_EQ(worker.startingWith("SELECT date, amount, store, cloud_id, deleted_at FROM expenses").size(), 1);
    EXPECT_EQ(worker.startingWith("SELECT id FROM incomes WHERE id IN").size(), 1);
    EXPECT_EQ(worker.startingWith("SELECT id, date, amount, source, deleted_at FROM incomes").size(), 1);
    // One transaction for each chunk and one for the incomes. A transaction for each row would
    // make this 1004.
    EXPECT_EQ(worker.startingWith("BEGIN").size(), 3 + 1);  // 500, 500, 1 expenses; the incomes
    // The window's connection only awaited them.
    for (const char* prefix : {"SELECT cloud_id FROM expenses", "SELECT date, amount, store", "SELECT id FROM incomes",
                               "SELECT id, date, amount, source", "BEGIN", "INSERT"})
        EXPECT_TRUE(window.startingWith(prefix).isEmpty()) << prefix;
}

TEST_F(TemplateImportTest, TheDataExportImportsAsDuplicates) {
    const qint64 day = localMidnight({2025, 1, 14});
    // The ids "a", "b" and "in1" are not ones an import would derive, so the exported rows can be
    // recognised only by their content.
    db().insert("expenses", Row{{"store", "Mart"}, {"amount", 12.99}, {"categoryId", "food"}, {"date", day}, {"cloud_id", "a"}});
    // One hour past midnight: the content key holds the day without the time, so the expense must
    // still match the exported date.
    db().insert("expenses", Row{{"store", "Cafe"}, {"amount", 4500.0}, {"categoryId", "cafe"}, {"date", day + 3600000}, {"cloud_id", "b"}});
    db().insert("incomes", Row{{"id", "in1"}, {"amount", 3000000.0}, {"date", day}, {"cloud_id", "in1"}, {"source", "회사"}});
    const DataExportService exporter = DataExportService::forPersonalLedger(container);
    // Cents are asked for because 12.99 has to survive the export. An amount rounded to 13 would
    // give another key and be saved as a new expense.
    const QByteArray bytes = awaitTask(exporter.exportToBytes(buildExportLocalizedStrings(*lookupAppLocalizations(QLocale(QLocale::Korean))),
                                                              {.withCents = true}));
    const ImportResult result = importBytes(bytes);
    EXPECT_TRUE(result.isSuccess) << result.summary().toStdString();
    EXPECT_EQ(result.successCount, 0);
    // The two expenses and the income are counted in one notice.
    EXPECT_EQ(result.notices, QStringList{importStrings(QLocale::Korean).importInfoDuplicatesSkipped(3)});
    EXPECT_EQ(count("expenses"), 2);
    EXPECT_EQ(count("incomes"), 1);
}

}  // namespace
}  // namespace quillet::test
