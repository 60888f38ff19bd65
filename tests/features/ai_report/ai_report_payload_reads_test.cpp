/*
 * Checks the report payload built from expense and income reads over the test database, comparing
 * whole JSON documents, fingerprints and record counts. Each test sets the clock, inserts rows and
 * fills a request; most then call the fixture's build(), which hands the loader two stores that
 * share one ReadLog, write range reads into it and fail the ones named there. The last test takes
 * its builder from the provider container instead, so its reads leave no trace in the log. The
 * clock must be set before the build, since today decides where the span ends and whether the
 * cycle is closed.
 */
#include "ai_report_test_env.h"

#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "features/ai_report/domain/ai_report_payload_loader.h"
#include "features/ai_report/presentation/ai_report_coordinator.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/income/data/income_repository_impl.h"
#include "platform/state/provider_container.h"

namespace quillet::test {
namespace {

// Both stores over the test's database file, each read written down in
// order; `failing` names the reads that fail.
struct ReadLog {
    std::vector<std::string> reads;
    // Holds whole names as readName() spells them; one differing character lets the read through
    // to the database.
    std::set<std::string> failing;
};

// Gives names such as "expenses 2025-06-01~2025-06-10 23:59:59.999". The end keeps its
// milliseconds, so a range that stops at midnight or a second early gets another name; the start
// gives its day alone.
std::string readName(const char* store, const QDateTime& start, const QDateTime& end) {
    return std::string(store) + " " + AiReportFigures::isoDate(start.date()).toStdString() + "~" +
           end.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}

// Overrides the range read alone, so everything else behaves as the real repository. The log is
// held by reference and must outlive this object.
class ScriptedExpenseReads final : public ExpenseRepositoryImpl {
public:
    explicit ScriptedExpenseReads(ReadLog& log) : _log(log) {}
    Result<QList<Expense>> getByDateRange(const QDateTime& start, const QDateTime& end) override {
        const std::string name = readName("expenses", start, end);
        _log.reads.push_back(name);
        if (_log.failing.count(name)) return Failure(QStringLiteral("Failed to fetch expenses by date range: disk I/O error"));
        return ExpenseRepositoryImpl::getByDateRange(start, end);
    }

private:
    ReadLog& _log;
};

// Wraps a real store it owns: saves pass straight through unlogged, while a range read is logged
// first, then failed or passed on.
class ScriptedIncomeReads final : public IncomeRepository {
public:
    explicit ScriptedIncomeReads(ReadLog& log) : _log(log) {}
    Result<QString> save(const Income& income) override { return _store.save(income); }
    Result<QList<Income>> getByDateRange(const QDateTime& start, const QDateTime& end) override {
        const std::string name = readName("incomes", start, end);
        _log.reads.push_back(name);
        if (_log.failing.count(name)) return Failure(QStringLiteral("Failed to load incomes: disk I/O error"));
        return _store.getByDateRange(start, end);
    }

private:
    ReadLog& _log;
    IncomeRepositoryImpl _store;
};

class AiReportReadsTest : public StatsLedgerTest {
protected:
    // Writes straight into the table, past the repositories. Noon local time keeps the row clear
    // of both ends of its day. fixedInstalment sets two flags at once, which is why one such row
    // counts under both fixedCount and installmentCount.
    void addRow(double amount, QDate day, const char* category, bool excluded = false, bool fixedInstalment = false) {
        db->insert(QStringLiteral("expenses"), Row{{"store", QStringLiteral("Mart")},
                                                   {"amount", amount},
                                                   {"categoryId", QString::fromLatin1(category)},
                                                   {"date", QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch()},
                                                   {"is_excluded_from_budget", excluded ? 1 : 0},
                                                   {"is_fixed_expense", fixedInstalment ? 1 : 0},
                                                   {"is_installment", fixedInstalment ? 1 : 0}});
    }

    // Leaves previousCycle unset, which gives a first cycle until a test fills it. The name map
    // has no entry for "gift", the category used for excluded rows.
    AiReportRequest june() const {
        AiReportRequest request;
        request.cycle = monthCycle(2025, 6);
        request.budgetAmount = 300000;
        request.categoryNames = {{"food", "식비"}, {"cafe", "카페"}, {"transport", "교통"}, {"housing", "주거"}};
        request.scope = QStringLiteral("personal");
        request.otherLabel = QStringLiteral("기타");
        return request;
    }

    // Makes new stores for each call but keeps one log, so reads pile up over several builds
    // unless the test resets it. The task is finished before awaitTask() returns, so the local
    // formatter and stores outlive it.
    AiReportPayload build(const AiReportRequest& request, std::shared_ptr<const CurrencyConfig> currency = std::make_shared<const KrwConfig>()) {
        const CurrencyFormatter formatter(std::move(currency));
        ScriptedExpenseReads expenses(log);
        ScriptedIncomeReads incomes(log);
        return awaitTask(buildAiReportPayloadFor(formatter, expenses, incomes, request));
    }

    ReadLog log;
};

TEST_P(AiReportReadsTest, AFirstCycleGivesTheGoldenDocument) {
    clock.setNow(at(2025, 6, 10, 15));
    // Spends 120000 of 300000, 40 percent used against 33 percent elapsed. paceIndex divides those
    // rounded figures, 40 / 33 = 1.21, hence 121 and not the 120 of the exact ratio. An average of
    // 12000 over 30 days projects 360000, which is 60000 over budget.
    for (int day = 1; day <= 10; ++day) addRow(12000, QDate(2025, 6, day), "food");
    const AiReportPayload payload = build(june());
    // The whole text is compared, so key order and number format count as much as the values.
    EXPECT_EQ(QString::fromUtf8(payload.json),
              QStringLiteral(
                  R"({"v":1,"kind":"budget_cycle","state":"ongoing","verdict":"over","locale":"ko","currency":"원",)"
                  R"("period":{"start":"2025-06-01","end":"2025-06-30","queryEnd":"2025-06-10","elapsedDays":10,"totalDays":30,"remainingDays":20},)"
                  R"("budget":{"total":300000,"spent":120000,"remaining":180000,"usagePct":40,"elapsedPct":33,"paceIndex":121,)"
                  R"("dailyAvg":12000,"dailyAllowanceLeft":9000,"projectedTotal":360000,"projectedOverrun":60000},)"
                  R"("ledger":{"income":0,"spent":120000,"excludedSpent":0,"net":-120000,"noSpendDays":0,"recordedDays":10},)"
                  R"("categories":[{"name":"식비","amount":120000,"sharePct":100}],"prev":null,)"
                  R"("trend":[{"label":"1일","amount":12000},{"label":"2일","amount":12000},{"label":"3일","amount":12000},)"
                  R"({"label":"4일","amount":12000},{"label":"5일","amount":12000},{"label":"6일","amount":12000},)"
                  R"({"label":"7일","amount":12000},{"label":"8일","amount":12000},{"label":"9일","amount":12000},)"
                  R"({"label":"10일","amount":12000}],"outliers":[],)"
                  R"("flags":{"hasCategoryBudgets":false,"firstCycle":true,"dataThin":false,"sparseHistory":false,"budgetUnset":false}})"));
    EXPECT_EQ(payload.verdict, AiReportVerdict::over);
    EXPECT_EQ(payload.fingerprint, QStringLiteral("120000:0:0:10:2025-06-10"));
    EXPECT_EQ(payload.recordCount, 10);
    EXPECT_FALSE(payload.dataThin());
}

TEST_P(AiReportReadsTest, APreviousCycleIncomesAndTheRestOfTheCycleGiveTheirSections) {
    clock.setNow(at(2025, 6, 10, 15));
    // With the next row, food comes to 50000 in seven rows, against 20000 in four rows in May. The
    // driver splits the rise of 30000: three more rows at the old average of 5000 give byCount
    // 15000, and the other 15000 is byPrice.
    for (int day = 1; day <= 6; ++day) addRow(5000, QDate(2025, 6, day), "food");
    addRow(20000, QDate(2025, 6, 7), "food");
    addRow(4000, QDate(2025, 6, 8), "cafe");
    // Goes to excludedSpent and stays out of spent, the categories and the trend, so 9 June is the
    // one day without spending.
    addRow(50000, QDate(2025, 6, 9), "gift", /*excluded=*/true);
    // The half unit shows the rounding: the total of 55500.5 becomes 55501, and the projection
    // builds on that, 55501 x 3 = 166503, where the exact total would give 166502.
    addRow(1500.5, QDate(2025, 6, 10), "transport");
    addIncome(QStringLiteral("salary"), 2000000, at(2025, 6, 5, 9));
    for (int day = 1; day <= 4; ++day) addRow(5000, QDate(2025, 5, day), "food");
    addRow(8000, QDate(2025, 5, 5), "cafe");
    addRow(99999, QDate(2025, 5, 20), "food");  // past the comparable span
    addRow(10000, QDate(2025, 6, 20), "gift", /*excluded=*/true);
    // The one upcoming item: 244499 - 30000 leaves 214499, which over the 20 remaining days is
    // 10725 a day.
    addRow(30000, QDate(2025, 6, 25), "housing", false, /*fixedInstalment=*/true);

    AiReportRequest request = june();
    request.previousCycle = monthCycle(2025, 5);
    // Only food has a budget, so only its entry carries budget and overBy, 50000 - 40000 = 10000.
    request.categoryBudgets = {{"food", 40000}};
    const AiReportPayload payload = build(request);
    EXPECT_EQ(QString::fromUtf8(payload.json),
              QStringLiteral(
                  R"({"v":1,"kind":"budget_cycle","state":"ongoing","verdict":"good","locale":"ko","currency":"원",)"
                  R"("period":{"start":"2025-06-01","end":"2025-06-30","queryEnd":"2025-06-10","elapsedDays":10,"totalDays":30,"remainingDays":20},)"
                  R"("budget":{"total":300000,"spent":55501,"remaining":244499,"usagePct":19,"elapsedPct":33,"paceIndex":58,)"
                  R"("dailyAvg":5550,"dailyAllowanceLeft":12225,"projectedTotal":166503,"projectedOverrun":0},)"
                  R"("ledger":{"income":2000000,"spent":55501,"excludedSpent":50000,"net":1944499,"noSpendDays":1,"recordedDays":9},)"
                  R"("categories":[{"name":"식비","amount":50000,"sharePct":90,"prevAmount":20000,"deltaPct":150,"budget":40000,"overBy":10000},)"
                  R"({"name":"카페","amount":4000,"sharePct":7,"prevAmount":8000,"deltaPct":-50},)"
                  R"({"name":"교통","amount":1501,"sharePct":3}],)"
                  R"("prev":{"label":"지난 주기 같은 기간","spent":28000,"deltaAmount":27501,"deltaPct":98,)"
                  R"("topIncrease":{"name":"식비","delta":30000,"deltaPct":150},"topDecrease":{"name":"카페","delta":-4000,"deltaPct":-50}},)"
                  R"("trend":[{"label":"1일","amount":5000,"prevAmount":5000},{"label":"2일","amount":5000,"prevAmount":5000},)"
                  R"({"label":"3일","amount":5000,"prevAmount":5000},{"label":"4일","amount":5000,"prevAmount":5000},)"
                  R"({"label":"5일","amount":5000,"prevAmount":8000},{"label":"6일","amount":5000,"prevAmount":0},)"
                  R"({"label":"7일","amount":20000,"prevAmount":0},{"label":"8일","amount":4000,"prevAmount":0},)"
                  R"({"label":"9일","amount":0,"prevAmount":0},{"label":"10일","amount":1501,"prevAmount":0}],)"
                  R"("outliers":[{"date":"2025-06-07","category":"식비","amount":20000,"vsCategoryAvgX":2.8}],)"
                  R"("driver":{"name":"식비","amount":50000,"prevAmount":20000,"delta":30000,"count":7,"prevCount":4,)"
                  R"("avg":7143,"prevAvg":5000,"byCount":15000,"byPrice":15000,"cause":"both",)"
                  R"("bigItems":[{"date":"2025-06-07","amount":20000,"vsAvgX":4.0}]},)"
                  R"("upcoming":{"total":30000,"count":1,"fixedCount":1,"installmentCount":1,)"
                  R"("items":[{"date":"2025-06-25","category":"주거","amount":30000}],"remainingAfter":214499,"dailyAllowanceAfter":10725},)"
                  R"("flags":{"hasCategoryBudgets":true,"firstCycle":false,"dataThin":false,"sparseHistory":false,"budgetUnset":false}})"));
    EXPECT_EQ(payload.verdict, AiReportVerdict::good);
    // The 11 records are the ten expenses up to 10 June and the income; the two later expenses are
    // left out here.
    EXPECT_EQ(payload.fingerprint, QStringLiteral("55501:2000000:50000:11:2025-06-10"));
    EXPECT_EQ(payload.recordCount, 13);  // the later expenses too, the excluded one included
}

TEST_P(AiReportReadsTest, TheFourReadsRunInOrderAndOnlyTheSpanReadFailsTheBuild) {
    // November: New York's 2 November has 25 hours, which must not stretch
    // the comparable span of October by a day.
    clock.setNow(at(2025, 11, 10, 15));
    addRow(12000, QDate(2025, 11, 3), "food");
    addRow(9000, QDate(2025, 11, 20), "food");
    addRow(8000, QDate(2025, 10, 3), "food");
    addIncome(QStringLiteral("salary"), 100000, at(2025, 11, 5, 9));
    AiReportRequest request = june();
    request.cycle = monthCycle(2025, 11);
    request.previousCycle = monthCycle(2025, 10);
    // The span stops at the last millisecond of today and the later read starts on the next day,
    // so no expense is counted twice. October is cut to its first ten days to match the span.
    const std::string span = "expenses 2025-11-01~2025-11-10 23:59:59.999";
    const std::string incomes = "incomes 2025-11-01~2025-11-10 23:59:59.999";
    const std::string previous = "expenses 2025-10-01~2025-10-10 23:59:59.999";
    const std::string later = "expenses 2025-11-11~2025-11-30 23:59:59.999";

    const AiReportPayload whole = build(request);
    EXPECT_EQ(log.reads, (std::vector<std::string>{span, incomes, previous, later}));
    EXPECT_EQ(whole.recordCount, 3);

    struct Case {
        std::string failing;
        qint64 income;
        bool firstCycle;
        bool upcoming;
        int recordCount;
    };
    // Each optional read fails in turn and takes only its own part with it. Without incomes the
    // income is 0 and the count drops from 3 to 2. Without October the report passes for a first
    // cycle, but the count stays 3, as previous rows are never in it. Without the later read the
    // count is 2.
    const Case cases[] = {{incomes, 0, false, true, 2}, {previous, 100000, true, true, 3}, {later, 100000, false, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        // Empties the reads and replaces the failing name together, so the four reads checked
        // below belong to this build alone.
        log = {{}, {c.failing}};
        const AiReportPayload payload = build(request);
        const Json document = aiDocument(payload);
        EXPECT_EQ(log.reads.size(), 4u);
        EXPECT_EQ(document["ledger"]["income"], c.income);
        EXPECT_EQ(document["flags"]["firstCycle"], c.firstCycle);
        EXPECT_EQ(document["prev"].is_null(), c.firstCycle);
        // Unlike prev, which stays in the document as null, a missing upcoming section has no key
        // at all.
        EXPECT_EQ(document.contains("upcoming"), c.upcoming);
        EXPECT_EQ(payload.recordCount, c.recordCount);
    }

    log = {{}, {span}};
    try {
        build(request);
        ADD_FAILURE() << "the build succeeded";
    } catch (const AiReportStateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Failed to fetch expenses by date range: disk I/O error"));
    }
    // Once the span fails, the other three reads are not started.
    EXPECT_EQ(log.reads, (std::vector<std::string>{span}));
}

TEST_P(AiReportReadsTest, AFilterKeepsItsCategoriesAndLeavesIncomesOut) {
    clock.setNow(at(2025, 6, 10, 15));
    addRow(12000, QDate(2025, 6, 2), "food");
    addRow(7000, QDate(2025, 6, 3), "cafe");
    addRow(3000, QDate(2025, 6, 20), "food");
    addRow(4000, QDate(2025, 6, 21), "cafe");
    addRow(5000, QDate(2025, 5, 2), "food");
    addRow(6000, QDate(2025, 5, 3), "cafe");
    // Stored so that the income of 0 below comes from the filter and not from an empty table.
    addIncome(QStringLiteral("salary"), 2000000, at(2025, 6, 5, 9));
    AiReportRequest request = june();
    request.previousCycle = monthCycle(2025, 5);
    // Each cycle has its own filter. Two different categories show that they are not mixed up:
    // June counts the food row of 12000, May the cafe row of 6000.
    request.categoryFilter = {QStringLiteral("food")};
    request.previousCategoryFilter = {QStringLiteral("cafe")};

    const AiReportPayload payload = build(request);
    const Json document = aiDocument(payload);
    EXPECT_EQ(log.reads.size(), 3u);  // no income read
    EXPECT_EQ(document["ledger"]["income"], 0);
    EXPECT_EQ(document["ledger"]["spent"], 12000);
    EXPECT_EQ(document["prev"]["spent"], 6000);
    EXPECT_EQ(document["prev"]["label"], "지난 주기 같은 기간");
    EXPECT_EQ(document["upcoming"]["total"], 3000);
    EXPECT_EQ(payload.fingerprint, QStringLiteral("12000:0:0:1:2025-06-10"));
    EXPECT_EQ(payload.recordCount, 2);
}

TEST_P(AiReportReadsTest, LocaleUnitAndPreviousLabelFollowTheCurrencyAndTheSpan) {
    // March is closed; February is shorter than March's span, so all of it compares.
    clock.setNow(at(2025, 4, 2, 9));
    addRow(12000, QDate(2025, 3, 2), "food");
    // Lies on the last day of February, so a comparison that stopped short of the full month would
    // miss it.
    addRow(5000, QDate(2025, 2, 28), "food");
    AiReportRequest request = june();
    request.cycle = monthCycle(2025, 3);
    request.previousCycle = monthCycle(2025, 2);
    const struct {
        std::shared_ptr<const CurrencyConfig> currency;
        const char* locale;
        const char* unit;
    } cases[] = {{std::make_shared<const KrwConfig>(), "ko", "원"},
                 {std::make_shared<const JpyConfig>(), "ja", "円"},
                 {std::make_shared<const UsdConfig>(), "en", "$"}};
    // Amounts are not converted: 5000 stays 5000 in each currency, and only the locale and unit
    // change.
    for (const auto& c : cases) {
        const Json document = aiDocument(build(request, c.currency));
        EXPECT_EQ(document["locale"], c.locale);
        EXPECT_EQ(document["currency"], c.unit);
        // A previous cycle compared in full gets this short label; one cut to the same number of
        // days gets the longer label seen in the tests above.
        EXPECT_EQ(document["prev"]["label"], "지난 주기");
        EXPECT_EQ(document["prev"]["spent"], 5000);
        EXPECT_EQ(document["state"], "closed");
    }
    // A closed cycle reads nothing after its span.
    EXPECT_EQ(log.reads.back(), "expenses 2025-02-01~2025-02-28 23:59:59.999");
    EXPECT_EQ(request.key().text(), QStringLiteral("personal/budget_cycle@2025-03-01~2025-03-31"));
}

TEST_P(AiReportReadsTest, TheScreensBuilderReadsThePersonalStoresInTheChosenCurrency) {
    clock.setNow(at(2025, 6, 10, 15));
    addRow(12000, QDate(2025, 6, 2), "food");
    addIncome(QStringLiteral("salary"), 2000000, at(2025, 6, 5, 9));
    // Only the currency is overridden, so the stores come from the container's own providers and
    // still find the rows inserted above.
    ProviderContainer container{std::vector<Override>{
        currencyConfigProvider.overrideWithValue(CurrencyConfig::fromCode(QStringLiteral("JPY")))}};
    const AiReportPayloadBuilder build = container.read(aiReportPayloadBuilderProvider);
    const AiReportPayload payload = awaitTask(build(june()));
    const Json document = aiDocument(payload);
    EXPECT_EQ(document["locale"], "ja");
    EXPECT_EQ(document["currency"], "円");
    EXPECT_EQ(payload.fingerprint, QStringLiteral("12000:2000000:0:2:2025-06-10"));
}

// Runs each test above once for each zone in kStatsZones, so the expected dates and ranges must
// hold in all of them.
INSTANTIATE_TEST_SUITE_P(Zones, AiReportReadsTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
