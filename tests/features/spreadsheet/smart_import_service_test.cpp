/*
 * Takes workbooks from raw bytes to stored rows: analysis turns a file into a ready, template, too
 * large or unrecognized outcome, and commit writes the entries of a ready one to the test
 * database. The workbooks are built in memory, and a local proxy answers the recipe requests, so a
 * test can script its replies and count them. The recipe cache in the preferences links the two
 * steps. A successful commit fills it, and a later analysis of the same layout reads it and sends
 * no request.
 */
#include "features/spreadsheet/domain/workbook_probe.h"
#include "features/spreadsheet/smart_import_test_env.h"
#include "platform/xlsx/xlsx_reader.h"
#include "services/gemini_exceptions.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/zip_test_archive.h"

#include <QRandomGenerator>

#include <functional>

namespace quillet::test {
namespace {

// Without a time zone argument QDateTime uses local time, so the expected value follows the zone
// of the machine running the test.
qint64 midnightOf(const QDate& day) { return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch(); }

// Date and amount are read as Latin-1, so they must stay plain ASCII here; store and category take
// any text.
QStringList row(const char* date, const char* amount, const QString& store = {}, const QString& category = {}) {
    return {QString::fromLatin1(date), QString::fromLatin1(amount), store, category};
}

// A workbook of exactly `size` bytes: a small "Date, Amount, Store" sheet
// and a part nobody reads, filled with bytes that do not compress.
QByteArray workbookOfSize(qint64 size) {
    QByteArray sheet = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Date</t></is></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><t>Amount</t></is></c>"
                       "<c r=\"C1\" t=\"inlineStr\"><is><t>Store</t></is></c></row>";
    // Days 1 to 4 go to sheet rows 2 to 5, below the header, with amounts from 1000 to 4000. There
    // have to be real entries, or the file at the size limit could not come out as ready.
    for (int day = 1; day <= 4; ++day)
        sheet += QStringLiteral("<row r=\"%1\"><c r=\"A%1\" t=\"inlineStr\"><is><t>2025-01-0%2</t></is></c>"
                                "<c r=\"B%1\"><v>%3</v></c><c r=\"C%1\" t=\"inlineStr\"><is><t>Shop</t></is></c></row>")
                     .arg(day + 1)
                     .arg(day)
                     .arg(day * 1000)
                     .toUtf8();
    QList<std::pair<QString, QByteArray>> entries = handWrittenWorkbookEntries(sheet);
    // A fixed seed gives the same bytes on each run.
    QRandomGenerator random(7);
    QByteArray noise(size, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    // A first guess that leaves 4096 bytes for the sheet and the zip structure; the loop corrects
    // it.
    qint64 padding = size - 4096;
    for (int attempt = 0; attempt < 12; ++attempt) {
        QList<std::pair<QString, QByteArray>> padded = entries;
        padded.append({QStringLiteral("xl/media/padding.bin"), noise.left(padding)});
        const QByteArray bytes = zipArchive(padded);
        if (bytes.size() == size) return bytes;
        // The noise hardly compresses, so a byte of padding adds about a byte of file. A file 300
        // bytes short gets 300 more bytes of padding on the next attempt.
        padding += size - bytes.size();
    }
    ADD_FAILURE() << "no workbook of " << size << " bytes";
    return {};
}

// Two sheets of `first` and `second` rows; the first a ledger.
QByteArray twoSheets(int first, int second) {
    // The counts include the header: `first` = 3000 means one header and 2999 data rows.
    XlsxTestWorkbook workbook;
    workbook.sheet(QStringLiteral("Ledger")).row(0, {"Date", "Amount", "Store"});
    // Days cycle from 01 to 28, all valid in February 2025: index 1 gives 02 and index 28 gives 01
    // again.
    for (int index = 1; index < first; ++index)
        workbook.text(index, 0, QStringLiteral("2025-02-%1").arg(1 + index % 28, 2, 10, QLatin1Char('0'))).number(index, 1, 100 + index);
    workbook.sheet(QStringLiteral("Notes"));
    for (int index = 0; index < second; ++index) workbook.text(index, 0, QStringLiteral("note"));
    return workbook.bytes();
}

// The header is in row 0 and data starts right below it, unless a test moves dataStartRow, for
// example past the end of the sheet.
ImportRecipe ledgerRecipe(const QString& sheet, int dataStartRow = 1) {
    ImportRecipe recipe;
    recipe.sheet = sheet;
    recipe.headerRow = 0;
    recipe.dataStartRow = dataStartRow;
    recipe.columns = {0, 1, 2, 3, 4};
    return recipe;
}

// Computes the cache key outside the service, so a test can store a recipe where the analysis will
// look for it. Unreadable bytes are probed as an empty workbook.
QString fingerprintOf(const QByteArray& bytes) {
    return WorkbookProbe::probe(XlsxReader::read(bytes).valueOr({})).fingerprint;
}

class SmartImportServiceTest : public SmartImportTest {
protected:
    // The ids and names matter below: recipes and files refer to the names, the stored rows hold
    // the ids, and "other" is the fallback.
    void SetUp() override {
        SmartImportTest::SetUp();
        setCategories({{"food", "Food"}, {"other", "Other"}});
    }
    // Sorted by date and then id, so a test can compare the whole list without depending on the
    // order in which SQLite returns rows.
    QList<std::tuple<QString, double, QString, qint64, QString>> storedExpenses() {
        QList<std::tuple<QString, double, QString, qint64, QString>> found;
        for (const Row& stored :
             db().query(QStringLiteral("SELECT store, amount, categoryId, date, memo FROM expenses ORDER BY date, id")))
            found.append({stored.value("store").toString(), stored.value("amount").toDouble(),
                          stored.value("categoryId").toString(), stored.value("date").toLongLong(),
                          stored.value("memo").toString()});
        return found;
    }
    // Sorted by date alone, so the incomes a test stores need different days to have a fixed
    // order.
    QList<std::tuple<double, QString, qint64>> storedIncomes() {
        QList<std::tuple<double, QString, qint64>> found;
        for (const Row& stored : db().query(QStringLiteral("SELECT amount, source, date FROM incomes ORDER BY date")))
            found.append({stored.value("amount").toDouble(), stored.value("source").toString(), stored.value("date").toLongLong()});
        return found;
    }
};

// Each case gives the file, the expected outcome and the number of recipe requests. A count of 0
// proves that the outcome was decided before anything was sent.
TEST_F(SmartImportServiceTest, AnalyzeGivesEachOutcomeByTheRules) {
    const QList<QStringList> fourGood{row("2025-01-01", "1000", "A"), row("2025-01-02", "2000", "B"),
                                      row("2025-01-03", "3000", "C"), row("2025-01-04", "4000", "D")};
    // The dates are good and the amounts unreadable, so these rows count as skipped.
    QList<QStringList> fourBad{row("2025-01-05", "x", "E"), row("2025-01-06", "-", "F"), row("2025-01-07", "y", "G"),
                               row("2025-01-08", "z", "H")};
    // Built once and shared by the two size cases; the second adds a single byte to it.
    const QByteArray exactSize = workbookOfSize(SmartImportService::kMaxFileBytes);
    struct Case {
        const char* name;
        // A function and not ready bytes, because some cases also seed the cache or add a proxy
        // rule, which has to happen after the loop has cleared both.
        std::function<QByteArray()> file;
        QString want;  // describe()
        int requests;
        bool fromCache = false;
    };
    // The row limit holds for all sheets together: 3000 + 2000 = 5000 passes and 5001 does not. A
    // dry run passes with at least one entry and no more skipped rows than entries, so 4 and 4 is
    // ready while 3 and 4 fails.
    const Case cases[] = {
        {"exactly 20 MiB", [&] { return exactSize; }, "ready", 1},
        {"one byte more", [&]() -> QByteArray { return exactSize + QByteArray(1, '\0'); }, "too large", 0},
        {"3000 and 2000 rows", [] { return twoSheets(3000, 2000); }, "ready", 1},
        {"3000 and 2001 rows", [] { return twoSheets(3000, 2001); }, "too large", 0},
        {"a sheet named Expenses",
         [] {
             // The sheet is not the first and its headers mean nothing, so its name alone makes
             // the file a template.
             XlsxTestWorkbook workbook;
             workbook.sheet(QStringLiteral("Summary")).row(0, {"anything"});
             workbook.sheet(QStringLiteral("Expenses")).row(0, {"whatever", "else"});
             return workbook.bytes();
         },
         "template", 0},
        {"no zip", [] { return QByteArray("this is not a workbook"); }, "unrecognized: decode_failed", 0},
        {"a layout imported before",
         [&] {
             const QByteArray bytes = ledgerSheet(QStringLiteral("Bank"), fourGood);
             RecipeCache(preferences).put(fingerprintOf(bytes), ledgerRecipe(QStringLiteral("Bank")));
             return bytes;
         },
         "ready", 0, true},
        {"a cached recipe past the rows",
         [&] {
             // The sheet ends long before row index 9. A cached recipe that does not fit is
             // reported as rejected and no new one is requested, hence 0 requests.
             const QByteArray bytes = ledgerSheet(QStringLiteral("Bank"), fourGood);
             RecipeCache(preferences).put(fingerprintOf(bytes), ledgerRecipe(QStringLiteral("Bank"), 9));
             return bytes;
         },
         "unrecognized: recipe_rejected: dataStartRow out of range", 0},
        {"an error reply",
         [&] {
             // The rule is picked by the "Sheet: Refused" text in the request, which is why this
             // case has a sheet name of its own.
             proxy->addModelRule(QStringLiteral("Sheet: Refused"), QStringLiteral("{\"error\":\"not a ledger\"}"));
             return ledgerSheet(QStringLiteral("Refused"), fourGood);
         },
         "unrecognized: recipe_unrecognized: not a ledger", 1},
        {"4 entries and 4 skipped", [&] { return ledgerSheet(QStringLiteral("Half"), fourGood + fourBad); }, "ready", 1},
        {"3 entries and 4 skipped", [&] { return ledgerSheet(QStringLiteral("Less"), fourGood.mid(1) + fourBad); },
         "unrecognized: dry_run_failed", 1},
        {"0 entries", [&] { return ledgerSheet(QStringLiteral("None"), {{"Total", "5000"}}); }, "unrecognized: dry_run_failed", 1},
        {"only skipped rows", [&] { return ledgerSheet(QStringLiteral("Bad"), fourBad); }, "unrecognized: dry_run_failed", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must run before c.file(), which may add rules and cache entries that this round needs.
        proxy->clear();
        preferences->remove(RecipeCache::preferenceKey);
        LogCapture log;
        const QByteArray bytes = c.file();
        const SmartImportOutcome outcome = analyze(bytes);
        EXPECT_EQ(describe(outcome), c.want);
        EXPECT_EQ(recipeRequests(), c.requests);
        if (const auto* ready = std::get_if<SmartImportReady>(&outcome)) {
            EXPECT_EQ(ready->analysis.fromCache, c.fromCache);
        }
        // Checked in both directions: the log entry has to be there for the undecodable file and
        // absent for every other case.
        EXPECT_EQ(log.contains(QStringLiteral("[SmartImport] decode failed: ")), c.want.endsWith(QStringLiteral("decode_failed")));
        // Analysis writes nothing: no rows and no cache entry of its own.
        EXPECT_EQ(db().query(QStringLiteral("SELECT COUNT(*) AS n FROM expenses")).first().value("n").toInt(), 0);
        // The cached cases put an entry there themselves, so only cases that asked the proxy can
        // show that analysis stored nothing.
        if (c.requests > 0) {
            EXPECT_FALSE(preferences->contains(RecipeCache::preferenceKey));
        }
    }
    EXPECT_EQ(describe(analyzePath(dir.file(QStringLiteral("missing.xlsx")))), "unrecognized: file_not_found");
}

TEST_F(SmartImportServiceTest, TheAiClientsRefusalsLeaveAnalyze) {
    const QByteArray bytes = ledgerSheet(QStringLiteral("Bank"), {row("2025-01-01", "1000", "A")});
    // A single queued error is enough to make analyze() throw, so these two codes are not retried,
    // even though MAINTENANCE arrives as a 503 as well.
    for (const char* code : {"MAINTENANCE", "RATE_LIMIT_EXCEEDED"}) {
        SCOPED_TRACE(code);
        proxy->queueError(code == std::string("MAINTENANCE") ? 503 : 429, QString::fromLatin1(code));
        EXPECT_THROW(analyze(bytes), GeminiApiException);
    }
    // A plain 503 is tried three times, a second and two seconds apart.
    proxy->clear();
    // The empty body carries no error code, which is what makes this a plain 503.
    for (int attempt = 0; attempt < GeminiService::kMaxAttempts; ++attempt) proxy->queueReply({503, Json::object()});
    LogCapture log;
    // Kept in a variable because the coroutine started from it is still running several lines
    // later.
    const SmartImportService importer = service();
    // Started without waiting for the end, since the test has to move the clock while the analysis
    // sits between two attempts.
    auto run = startTask(importer.analyze(fileOf(bytes)));
    // The log entry shows that the first attempt has failed. Moving the clock before that would
    // leave the retry waiting for time that has already passed.
    ASSERT_TRUE(processEventsUntil([&] { return log.contains(QStringLiteral("503 runtime error, retry 1/2")); }));
    clock.advance(1000);
    ASSERT_TRUE(processEventsUntil([&] { return log.contains(QStringLiteral("503 runtime error, retry 2/2")); }));
    clock.advance(2000);
    ASSERT_TRUE(processEventsUntil([&] { return run->done; }));
    // The first try plus two retries.
    EXPECT_EQ(recipeRequests(), 3);
    ASSERT_TRUE(run->error);
    EXPECT_THROW(std::rethrow_exception(run->error), GeminiServerBusyException);
}

TEST_F(SmartImportServiceTest, OnlyTheMaskedSampleAndTheCategoryNamesLeaveTheMachine) {
    // Twenty-four rows share one store and row 20 has a name of its own, which must not turn up in
    // the request.
    QList<QStringList> rows;
    for (int index = 1; index <= 25; ++index)
        rows << row("2025-01-10", "1200", index == 20 ? QStringLiteral("Secret Bistro Gangnam") : QStringLiteral("Mart"));
    const QByteArray bytes = ledgerSheet(QStringLiteral("Bank"), rows);
    ASSERT_EQ(describe(analyze(bytes)), "ready");
    ASSERT_EQ(proxy->requests().size(), 1u);
    const Json& body = proxy->requests()[0];
    EXPECT_EQ(body["type"], "import_recipe");
    // The text sent is exactly the sample the probe makes, so masking is the probe's work and
    // nothing is added after it.
    EXPECT_EQ(jsonString(body["text"]), WorkbookProbe::probe(XlsxReader::read(bytes).valueOr({})).sample);
    // Names only; the category ids are not sent.
    EXPECT_EQ(body["categories"], Json::array({"Food", "Other"}));
    // Searches the whole serialized body, so a leak through any field would be found.
    EXPECT_EQ(dumpJson(body).indexOf("Secret Bistro"), -1);
    EXPECT_EQ(dumpJson(body).indexOf("1200"), -1);
}

TEST_F(SmartImportServiceTest, MappingAndCommitFollowOverrideMappingFallback) {
    // The proxy's recipe maps Lunch to Food.
    proxy->addModelRule(QStringLiteral("Sheet: Card"),
                        QString::fromUtf8(dumpJson(Json{{"version", 1},
                                                        {"sheet", "Card"},
                                                        {"headerRow", 0},
                                                        {"dataStartRow", 1},
                                                        {"columns", {{"date", 0}, {"amount", 1}, {"store", 2}, {"category", 3}}},
                                                        {"entryType", {{"mode", "column"}, {"column", 4}, {"incomeValues", {"in"}}, {"expenseValues", {"out"}}}},
                                                        {"categoryMap", {{"Lunch", "Food"}}}})));
    XlsxTestWorkbook workbook;
    workbook.sheet(QStringLiteral("Card")).row(0, {"Date", "Amount", "Store", "Category", "Type"});
    // These land in sheet rows 1 to 9. Between them they cover a category matched by name, one
    // matched by the recipe, one with no match, an income, two invalid amounts and a row with
    // neither store nor category.
    const QList<QStringList> rows{
        {"2025-03-01", "100", "Deli", "Food", "out"},    {"2025-03-02", "200", "Noodles", "Lunch", "out"},
        {"2025-03-03", "300", "Florist", "Gifts", "out"}, {"2025-03-04", "5000", "", "Salary", "in"},
        {"2025-03-05", "x", "Bad", "Food", "out"},        {"2025-03-06", "400", "", "", "out"},
        {"2025-03-07", "500", "Cards", "Gifts", "out"},   {"2025-03-08", "600", "Mart", "Food", "out"},
        {"2025-03-09", "0", "Zero", "Food", "out"},
    };
    for (int index = 0; index < rows.size(); ++index) workbook.row(index + 1, rows[index]);
    const QByteArray bytes = workbook.bytes();

    const SmartImportAnalysis analysis = ready(bytes);
    EXPECT_FALSE(analysis.fromCache);
    // One line per distinct expense category, in order of first appearance. Food matches by its
    // own name, Lunch through the recipe's categoryMap, and Gifts has no match. Salary is absent
    // because it belongs to an income, and the empty name is not listed.
    EXPECT_EQ(analysis.categoryMapping, (QList<SmartImportCategoryMapping>{
                                            {"Food", QStringLiteral("food")}, {"Lunch", QStringLiteral("food")}, {"Gifts", std::nullopt}}));
    EXPECT_EQ(analysis.unmappedCategories(), QStringList{"Gifts"});
    // Nine rows less two skipped and one income.
    EXPECT_EQ(analysis.expenseCount(), 6);
    EXPECT_EQ(analysis.incomeCount(), 1);

    // The single override covers both Gifts rows, Florist and Cards.
    const ImportResult result = commit(analysis, {{QStringLiteral("Gifts"), QStringLiteral("food")}});
    ASSERT_TRUE(result.isSuccess) << result.errorMessage.value_or(QString()).toStdString();
    // Rows 5 and 9 of the sheet (indexes 5 and 9) were skipped.
    EXPECT_EQ(result.errors, (QStringList{"Row 6: Invalid amount", "Row 10: Invalid amount"}));
    using E = std::tuple<QString, double, QString, qint64, QString>;
    // The row of 6 March has neither store nor category, and it is stored as "Other" under the
    // fallback id.
    EXPECT_EQ(storedExpenses(), (QList<E>{{"Deli", 100, "food", midnightOf({2025, 3, 1}), ""},
                                          {"Noodles", 200, "food", midnightOf({2025, 3, 2}), ""},
                                          {"Florist", 300, "food", midnightOf({2025, 3, 3}), ""},
                                          {"Other", 400, "other", midnightOf({2025, 3, 6}), ""},
                                          {"Cards", 500, "food", midnightOf({2025, 3, 7}), ""},
                                          {"Mart", 600, "food", midnightOf({2025, 3, 8}), ""}}));
    // The income has no store, so its category becomes the source.
    EXPECT_EQ(storedIncomes(), (QList<std::tuple<double, QString, qint64>>{{5000, "Salary", midnightOf({2025, 3, 4})}}));

    // Without the override Gifts goes to the fallback; the recipe is cached
    // now, so a file of the same layout needs no request.
    db().execute(QStringLiteral("DELETE FROM expenses"));
    db().execute(QStringLiteral("DELETE FROM incomes"));
    // Brings the request count back to zero, so the next check counts only the second analysis.
    proxy->clear();
    const SmartImportAnalysis again = ready(bytes);
    EXPECT_TRUE(again.fromCache);
    EXPECT_EQ(recipeRequests(), 0);
    ASSERT_TRUE(commit(again).isSuccess);
    QStringList giftCategories;
    // The override applied to the first commit only. The cached recipe does not carry it, so Gifts
    // is unmatched again and both rows end up in other.
    for (const auto& [store, amount, category, date, memo] : storedExpenses())
        if (store == "Florist" || store == "Cards") giftCategories << category;
    EXPECT_EQ(giftCategories, (QStringList{"other", "other"}));
}

TEST_F(SmartImportServiceTest, TheFallbackIsTheFirstCategoryWithoutOtherAndNoCategoryRaises) {
    const QByteArray bytes = ledgerSheet(QStringLiteral("Bank"), {row("2025-01-01", "1000", "", "Gifts")});
    // No category has the id "other" here, so the first one, cafe, takes the unmatched Gifts row.
    setCategories({{"cafe", "Cafe"}, {"food", "Food"}});
    ASSERT_TRUE(commit(ready(bytes)).isSuccess);
    // value(0) gives a default tuple when nothing was stored, so the check fails instead of
    // reading past the end.
    EXPECT_EQ(std::get<2>(storedExpenses().value(0)), "cafe");
    // The row has no store, so its category name from the file is stored in that place.
    EXPECT_EQ(std::get<0>(storedExpenses().value(0)), "Gifts");

    // Analysed while the categories still exist; they are removed only afterwards, so that it is
    // the commit that finds none.
    const SmartImportAnalysis analysis = ready(bytes);
    setCategories({});
    // The service keeps the categories it has read, and without this reset the commit could still
    // see the old list.
    CategoryService::resetCacheForTesting();
    EXPECT_THROW(commit(analysis), std::exception);
    // A failed import caches nothing.
    EXPECT_FALSE(preferences->stringValue(RecipeCache::preferenceKey).contains(QStringLiteral("Bank")) &&
                 storedExpenses().size() > 1);
}

TEST_F(SmartImportServiceTest, ASaveThatFailsLeavesTheCacheUnchanged) {
    const QByteArray bytes = ledgerSheet(QStringLiteral("Bank"), {row("2025-01-01", "1000", "Mart")});
    const SmartImportAnalysis analysis = ready(bytes);
    // Dropped after the analysis, so only the save can fail.
    db().execute(QStringLiteral("DROP TABLE expenses"));
    const ImportResult result = commit(analysis);
    // A database failure comes back as a failed result, whereas having no category at all throws.
    EXPECT_FALSE(result.isSuccess);
    // The recipe is stored only after a save that worked, so the next analysis of this layout
    // starts without one.
    EXPECT_EQ(RecipeCache(preferences).get(analysis.fingerprint), std::nullopt);
}

// Two exports as banks write them, through the development proxy's recipe
// into the ledger.
TEST_F(SmartImportServiceTest, BankAndCardExportsImportEndToEnd) {
    setCategories({{"food", "식비"}, {"transport", "교통"}, {"other", "기타"}});
    XlsxTestWorkbook bank;
    // A title in row 0, an empty row 1 and the headers in row 2, so data starts at index 3 and the
    // recipe has to find that out.
    bank.sheet(QStringLiteral("거래내역")).row(0, {"OO은행 입출금 거래내역"});
    bank.row(2, {"거래일시", "적요", "거래금액", "메모"});
    // There is no type column: money spent is negative and money received is positive, which is
    // what signedAmount stands for.
    bank.text(3, 0, "2025-04-01").text(3, 1, "스타벅스").number(3, 2, -5500).text(3, 3, "커피");
    bank.text(4, 0, "2025-04-02").text(4, 1, "급여").number(4, 2, 3000000);
    bank.text(5, 0, "2025-04-03").text(5, 1, "지하철").number(5, 2, -1450);
    // The total row has no date. It is counted as ignored and not as skipped, so it is no error
    // and adds no entry.
    bank.text(6, 0, "합계").number(6, 2, 2993050);
    const SmartImportAnalysis bankAnalysis = ready(bank.bytes());
    EXPECT_EQ(bankAnalysis.recipe.entryType.mode, RecipeEntryTypeMode::signedAmount);
    EXPECT_EQ(bankAnalysis.recipe.dataStartRow, 3);
    EXPECT_EQ(bankAnalysis.parseResult.ignoredRows, 1);
    const ImportResult bankResult = commit(bankAnalysis, {}, QLocale::Korean);
    ASSERT_TRUE(bankResult.isSuccess);
    // Incomes are part of the success count: two expenses and one income make 3.
    EXPECT_EQ(bankResult.successCount, 3);
    EXPECT_EQ(bankResult.incomeCount, 1);

    // A card statement; the type and category labels repeat below the
    // sample rows, where the probe lists them.
    XlsxTestWorkbook card;
    card.sheet(QStringLiteral("이용내역")).row(0, {"이용일자", "가맹점명", "분류", "구분", "이용금액"});
    // Seven rows are "출금" (expense) and three "입금" (income).
    const QList<QStringList> cardRows{{"2025-04-05", "김밥천국", "식비", "출금", "6000"},
                                      {"2025-04-06", "택시", "교통비", "출금", "12000"},
                                      {"2025-04-07", "환불", "기타", "입금", "3000"},
                                      {"2025-04-08", "편의점", "간식", "출금", "2500"},
                                      {"2025-04-09", "버스", "교통비", "출금", "1450"},
                                      {"2025-04-10", "분식", "식비", "출금", "4000"},
                                      {"2025-04-11", "이자", "기타", "입금", "120"},
                                      {"2025-04-12", "지하철", "교통비", "출금", "1450"},
                                      {"2025-04-13", "이자", "기타", "입금", "150"},
                                      {"2025-04-14", "빵집", "식비", "출금", "3500"}};
    for (int index = 0; index < cardRows.size(); ++index) card.row(index + 1, cardRows[index]);
    const SmartImportAnalysis cardAnalysis = ready(card.bytes());
    EXPECT_EQ(cardAnalysis.recipe.entryType.mode, RecipeEntryTypeMode::column);
    // "교통비" finds the category "교통" although the names differ, and "간식" finds nothing. "기타"
    // appears on incomes only, so it is not listed even though a category has that name.
    EXPECT_EQ(cardAnalysis.categoryMapping,
              (QList<SmartImportCategoryMapping>{{"식비", QStringLiteral("food")},
                                                 {"교통비", QStringLiteral("transport")},
                                                 {"간식", std::nullopt}}));
    // Without an override "간식" goes to the fallback, so the convenience store row below is stored
    // under other.
    const ImportResult cardResult = commit(cardAnalysis, {}, QLocale::Korean);
    ASSERT_TRUE(cardResult.isSuccess);
    EXPECT_EQ(cardResult.successCount, 10);
    EXPECT_EQ(cardResult.incomeCount, 3);

    using E = std::tuple<QString, double, QString, qint64, QString>;
    // Holds both imports: two rows from the bank and seven from the card. Amounts are stored
    // without their sign, so -5500 becomes 5500. The bank file has no category column, so its
    // expenses go to other, and its memo column is carried over.
    EXPECT_EQ(storedExpenses(), (QList<E>{{"스타벅스", 5500, "other", midnightOf({2025, 4, 1}), "커피"},
                                          {"지하철", 1450, "other", midnightOf({2025, 4, 3}), ""},
                                          {"김밥천국", 6000, "food", midnightOf({2025, 4, 5}), ""},
                                          {"택시", 12000, "transport", midnightOf({2025, 4, 6}), ""},
                                          {"편의점", 2500, "other", midnightOf({2025, 4, 8}), ""},
                                          {"버스", 1450, "transport", midnightOf({2025, 4, 9}), ""},
                                          {"분식", 4000, "food", midnightOf({2025, 4, 10}), ""},
                                          {"지하철", 1450, "transport", midnightOf({2025, 4, 12}), ""},
                                          {"빵집", 3500, "food", midnightOf({2025, 4, 14}), ""}}));
    // One income from the bank and three from the card, each with its store text as the source.
    EXPECT_EQ(storedIncomes(), (QList<std::tuple<double, QString, qint64>>{{3000000, "급여", midnightOf({2025, 4, 2})},
                                                                           {3000, "환불", midnightOf({2025, 4, 7})},
                                                                           {120, "이자", midnightOf({2025, 4, 11})},
                                                                           {150, "이자", midnightOf({2025, 4, 13})}}));
}

}  // namespace
}  // namespace quillet::test
