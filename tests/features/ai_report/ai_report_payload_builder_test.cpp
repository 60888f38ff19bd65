/*
 * Runs the payload builder on small sets of expenses and compares the resulting JSON, field by
 * field or as exact text. Each document test fixes a cycle and a current time, adds current,
 * previous or later expenses, and reads the document back. Trend, outliers, upcoming and the
 * verdict rule are also called directly, which gives control over their single inputs. The suite
 * is parameterised by time zone, so the same figures must come out where a day has 23 or 25 hours.
 */
#include "ai_report_test_env.h"

#include "features/ai_report/domain/ai_report_sections.h"

namespace quillet::test {
namespace {

// Every table runs in Seoul and in New York, whose March and November hold
// a 23- and a 25-hour day.
class AiReportBuilderTest : public StatsZoneTest {};

const BudgetCycle kMarch = monthCycle(2025, 3);

TEST_P(AiReportBuilderTest, TheVerdictRulesApplyInTheirOrder) {
    struct Case {
        const char* name;
        QDateTime now;
        double spent;
        qint64 budget;
        const char* verdict;
    };
    // A closed cycle is judged by its spending against the budget, an ongoing one by its
    // projection. 100,000 in 4 days projects 775,000, yet an overrun can become over only from day
    // 5. The tolerance is 5 % of 300,000, or 15,000: 101,614 × 31 / 10 projects 315,003 and passes
    // it. Without a budget there is nothing to exceed, so even 500,000 is good.
    const Case cases[] = {
        {"closed under budget", at(2025, 4, 16, 15), 290000, 300000, "good"},
        {"closed over budget", at(2025, 4, 16, 15), 310000, 300000, "over"},
        {"day 4 with an overrun", at(2025, 3, 4, 15), 100000, 300000, "caution"},
        {"day 5 with an overrun", at(2025, 3, 5, 15), 100000, 300000, "over"},
        // Day 10, past New York's short day: 101,613 × 31 / 10 projects 315,000.
        {"an overrun of exactly 5 %", at(2025, 3, 10, 15), 101613, 300000, "caution"},
        {"an overrun just past 5 %", at(2025, 3, 10, 15), 101614, 300000, "over"},
        {"no budget", at(2025, 3, 10, 15), 500000, 0, "good"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AiReportPayloadArgs args = aiArgs(kMarch, c.now, {aiSpend(c.spent, QDate(2025, 3, 1))});
        args.budgetAmount = c.budget;
        const AiReportPayload payload = buildAiReportPayload(args);
        const Json document = aiDocument(payload);
        EXPECT_EQ(document["verdict"], c.verdict);
        // The verdict exists twice, as text in the document and as an enum beside it, and the two
        // must agree.
        EXPECT_EQ(verdictName(payload.verdict), QString::fromLatin1(c.verdict));
        EXPECT_EQ(document["flags"]["budgetUnset"], c.budget <= 0);
        if (c.budget <= 0) EXPECT_TRUE(document["budget"].is_null());
    }

    // A pace just past its limit is caution only while nothing is projected over.
    struct PaceCase {
        qint64 paceIndex;
        qint64 overrun;
        int elapsedDays;
        AiReportVerdict verdict;
    };
    // 105 is the last pace that counts as good. An overrun of 1 means caution even at pace 50, and
    // 16,000 exceeds the tolerance of 15,000 on day 5, when over becomes possible.
    const PaceCase paces[] = {{105, 0, 10, AiReportVerdict::good}, {106, 0, 10, AiReportVerdict::caution},
                              {50, 1, 4, AiReportVerdict::caution}, {50, 16000, 5, AiReportVerdict::over}};
    for (const PaceCase& pace : paces)
        EXPECT_EQ(aiReportVerdict(100000, 300000, true, pace.paceIndex, pace.overrun, pace.elapsedDays), pace.verdict)
            << pace.paceIndex << " " << pace.overrun;
}

TEST_P(AiReportBuilderTest, ElapsedDaysCountCalendarDatesAndTheLastDayDividesByOne) {
    // 10 March is day 10 in both zones although New York's 9 March has 23 hours.
    const Json tenth = aiDocument(buildAiReportPayload(aiArgs(kMarch, at(2025, 3, 10, 15), {aiSpend(31000, QDate(2025, 3, 2))})));
    EXPECT_EQ(tenth["period"]["elapsedDays"], 10);
    EXPECT_EQ(tenth["period"]["remainingDays"], 21);
    // 31,000 × 31 / 10. Dividing by elapsed hours instead of dates would give another figure in
    // New York.
    EXPECT_EQ(tenth["budget"]["projectedTotal"], 96100);

    const BudgetCycle november = monthCycle(2025, 11);
    const Json last = aiDocument(buildAiReportPayload(aiArgs(november, at(2025, 11, 30, 20), {aiSpend(290000, QDate(2025, 11, 3))})));
    EXPECT_EQ(last["period"]["elapsedDays"], 30);
    EXPECT_EQ(last["period"]["remainingDays"], 0);
    EXPECT_EQ(last["state"], "ongoing");
    // The 10,000 left is divided by 1, not by the 0 remaining days.
    EXPECT_EQ(last["budget"]["dailyAllowanceLeft"], 10000);
    // The next morning the cycle is closed and there is no allowance, although 10,000 of the
    // budget was not spent.
    const Json closed = aiDocument(buildAiReportPayload(aiArgs(november, at(2025, 12, 1, 9), {aiSpend(290000, QDate(2025, 11, 3))})));
    EXPECT_EQ(closed["state"], "closed");
    EXPECT_EQ(closed["budget"]["dailyAllowanceLeft"], 0);
}

TEST_P(AiReportBuilderTest, NineCategoriesGiveEightRowsAndAMergedRowThatIsNeverAnExtreme) {
    QList<Expense> spending;
    QList<Expense> before;
    // Amounts fall from 9,000 for c1 to 1,000 for c9, so c9 ranks ninth and is the one merged.
    for (int i = 1; i <= 9; ++i) {
        const QByteArray id = "c" + QByteArray::number(i);
        spending.append(aiSpend(10000 - i * 1000, QDate(2025, 3, i), id.constData()));
    }
    before.append(aiSpend(10000, QDate(2025, 2, 2), "c1"));   // c1: 9,000 now, a decrease of 1,000
    before.append(aiSpend(1000, QDate(2025, 2, 3), "c2"));    // c2: 8,000 now, an increase of 7,000
    before.append(aiSpend(90000, QDate(2025, 2, 4), "c9"));   // merged away: larger than either
    AiReportPayloadArgs args = aiArgs(kMarch, at(2025, 3, 10, 15), spending);
    args.previousExpenses = newestFirst(before);
    const Json document = aiDocument(buildAiReportPayload(args));
    ASSERT_EQ(document["categories"].size(), 9u);
    EXPECT_EQ(document["categories"][0]["name"], "c1");
    EXPECT_EQ(document["categories"][7]["name"], "c8");
    // 1,000 of 45,000 is 2.2 %, rounded to 2. The merged row has no prevAmount although c9 had
    // 90,000 before.
    EXPECT_EQ(document["categories"][8], Json::parse(R"({"name":"기타","amount":1000,"sharePct":2})"));
    EXPECT_EQ(document["prev"]["topIncrease"], Json::parse(R"({"name":"c2","delta":7000,"deltaPct":700})"));
    // The fall of c9 by 89,000 would dwarf this one, but a category merged away does not compete
    // for the extremes.
    EXPECT_EQ(document["prev"]["topDecrease"], Json::parse(R"({"name":"c1","delta":-1000,"deltaPct":-10})"));
    EXPECT_EQ(document["driver"]["name"], "c2");
}

TEST_P(AiReportBuilderTest, PreviousAmountsAppearOnlyWhereThePreviousSpanHadThem) {
    struct Case {
        const char* name;
        QList<Expense> before;
        const char* cafeRow;  // the row of "cafe", 3,000 now
        bool prevNull;
    };
    // A row tells no previous purchase from one that rounds to nothing: the first has no
    // prevAmount, the 0.4 gives prevAmount 0. An excluded expense leaves the previous spending at
    // 0, and then the whole comparison is null. The share is 3,000 of 8,000, 37.5 % rounded to 38.
    const Case cases[] = {
        {"a new category", {aiSpend(5000, QDate(2025, 2, 3), "food")},
         R"({"name":"카페","amount":3000,"sharePct":38})", false},
        {"a previous sum of 0", {aiSpend(5000, QDate(2025, 2, 3), "food"), aiSpend(0.4, QDate(2025, 2, 4), "cafe")},
         R"({"name":"카페","amount":3000,"sharePct":38,"prevAmount":0})", false},
        {"previous spending of 0", {aiSpend(5000, QDate(2025, 2, 3), "food", true)},
         R"({"name":"카페","amount":3000,"sharePct":38})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AiReportPayloadArgs args =
            aiArgs(kMarch, at(2025, 3, 10, 15), {aiSpend(5000, QDate(2025, 3, 1)), aiSpend(3000, QDate(2025, 3, 2), "cafe")});
        args.previousExpenses = newestFirst(c.before);
        args.previousLabel = QStringLiteral("지난 주기 같은 기간");
        const Json document = aiDocument(buildAiReportPayload(args));
        EXPECT_EQ(document["categories"][1], Json::parse(c.cafeRow));
        EXPECT_EQ(document["prev"].is_null(), c.prevNull);
        // A missing comparison does not make this a first cycle: the flag is false even in the row
        // where prev is null.
        EXPECT_EQ(document["flags"]["firstCycle"], false);
    }
}

TEST_P(AiReportBuilderTest, HalvesRoundAwayFromZeroBeforeTheyAreAdded) {
    // Each amount is rounded before it is added: 0.5 + 0.5 becomes 1 + 1 = 2, where rounding the
    // sum would give 1. -0.5 becomes -1, so 1 is spent in all. The excluded 2.5 becomes 3 and
    // stays out of that sum.
    AiReportPayloadArgs args = aiArgs(kMarch, at(2025, 3, 10, 15),
                                      {aiSpend(0.5, QDate(2025, 3, 1)), aiSpend(0.5, QDate(2025, 3, 2)),
                                       aiSpend(-0.5, QDate(2025, 3, 3), "cafe"), aiSpend(2.5, QDate(2025, 3, 4), "gift", true)});
    Income income;
    income.amount = 0.5;
    income.date = at(2025, 3, 5, 9).toMSecsSinceEpoch();
    args.incomes = {income};
    const AiReportPayload payload = buildAiReportPayload(args);
    const Json document = aiDocument(payload);
    EXPECT_EQ(document["categories"][0]["amount"], 2);
    EXPECT_EQ(document["categories"][1]["amount"], -1);
    // The net is 1 - 1. The excluded gift does not make the 4th a recorded day, so 3 of the 10
    // elapsed days are recorded and 7 are not.
    EXPECT_EQ(document["ledger"], Json::parse(R"({"income":1,"spent":1,"excludedSpent":3,"net":0,"noSpendDays":7,"recordedDays":3})"));
    EXPECT_EQ(payload.fingerprint, QStringLiteral("1:1:3:5:2025-03-10"));
    EXPECT_TRUE(payload.dataThin());
}

TEST_P(AiReportBuilderTest, TrendBucketsFollowTheSpanLength) {
    struct Case {
        const char* name;
        QDate first;
        QDate last;
        std::vector<std::string> labels;
    };
    // The length of the span chooses the bucket: single days up to 10, weeks up to 49 days, then
    // months up to 12, then years. Days are counted by date, which keeps ten at ten across a short
    // or long day. Month labels carry the year only when the span enters another one.
    const Case cases[] = {
        {"10 days across a 23-hour day", {2025, 3, 1}, {2025, 3, 10}, {"1일", "2일", "3일", "4일", "5일", "6일", "7일", "8일", "9일", "10일"}},
        {"10 days across a 25-hour day", {2025, 10, 28}, {2025, 11, 6}, {"28일", "29일", "30일", "31일", "1일", "2일", "3일", "4일", "5일", "6일"}},
        {"11 days", {2025, 3, 1}, {2025, 3, 11}, {"1주", "2주"}},
        {"49 days", {2025, 3, 1}, {2025, 4, 18}, {"1주", "2주", "3주", "4주", "5주", "6주", "7주"}},
        {"50 days", {2025, 3, 1}, {2025, 4, 19}, {"3월", "4월"}},
        {"a year crossing", {2024, 12, 1}, {2025, 1, 31}, {"24년 12월", "25년 1월"}},
        {"12 months", {2025, 1, 1}, {2025, 12, 31}, {"1월", "2월", "3월", "4월", "5월", "6월", "7월", "8월", "9월", "10월", "11월", "12월"}},
        {"13 months", {2024, 12, 1}, {2025, 12, 31}, {"2024년", "2025년"}},
        {"an end before the start", {2025, 3, 2}, {2025, 3, 1}, {}},
    };
    // The amounts differ so that a sum below reveals which expenses went into it; the 9,999 must
    // appear in none.
    const QList<Expense> spending = newestFirst({aiSpend(1000, QDate(2025, 3, 10)), aiSpend(2000, QDate(2025, 3, 11)),
                                                 aiSpend(400, QDate(2025, 3, 8)), aiSpend(9999, QDate(2025, 3, 9), "gift", true),
                                                 aiSpend(500, QDate(2024, 12, 31)), aiSpend(777, QDate(2025, 11, 2))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<AiReportTrendBucket> buckets =
            AiReportSections::buildTrendBuckets(spending, c.first.startOfDay(), calendar::endOfDay(c.last));
        std::vector<std::string> labels;
        for (const AiReportTrendBucket& bucket : buckets) labels.push_back(bucket.label.toStdString());
        EXPECT_EQ(labels, c.labels);
    }
    // Placed by local date; outside the span and excluded expenses count nowhere.
    const auto amounts = [&](QDate first, QDate last) {
        std::vector<qint64> result;
        for (const AiReportTrendBucket& bucket :
             AiReportSections::buildTrendBuckets(spending, first.startOfDay(), calendar::endOfDay(last)))
            result.push_back(bucket.amount);
        return result;
    };
    // Index 7 is the 8th and index 9 the 10th; the excluded expense leaves a 0 between them.
    EXPECT_EQ(amounts({2025, 3, 1}, {2025, 3, 10}), (std::vector<qint64>{0, 0, 0, 0, 0, 0, 0, 400, 0, 1000}));
    // Weeks run seven days from the start of the span, so the second holds the 8th to the 11th:
    // 400 + 1,000 + 2,000.
    EXPECT_EQ(amounts({2025, 3, 1}, {2025, 3, 11}), (std::vector<qint64>{0, 3400}));
    // 2 November is the sixth date from 28 October, also in New York, where it has 25 hours.
    EXPECT_EQ(amounts({2025, 10, 28}, {2025, 11, 6}), (std::vector<qint64>{0, 0, 0, 0, 0, 777, 0, 0, 0, 0}));
    EXPECT_EQ(amounts({2024, 12, 1}, {2025, 12, 31}), (std::vector<qint64>{500, 4177}));
}

TEST_P(AiReportBuilderTest, OutliersStandOutFromTheirCategoryUnlessItSpentAsBefore) {
    // The average is 30,000 / 3 = 10,000, with the large purchase included, so 25,000 is 2.5 times
    // it.
    const QList<Expense> three = newestFirst({aiSpend(25000, QDate(2025, 3, 3)), aiSpend(2500, QDate(2025, 3, 2)),
                                              aiSpend(2500, QDate(2025, 3, 1))});
    const auto outliers = [&](const QList<Expense>& expenses, std::optional<qint64> prevFood) {
        std::optional<CategorySums> previous;
        if (prevFood) {
            previous.emplace();
            previous->add(QStringLiteral("food"), *prevFood);
        }
        return AiReportSections::buildOutliers(expenses, aiCategoryName, previous);
    };
    EXPECT_EQ(outliers(three, std::nullopt), (QList<AiReportOutlier>{{"2025-03-03", "식비", 25000, 2.5}}));
    // Food fell from 100,000 to 30,000, which is not spending as before, so the purchase still
    // stands out.
    EXPECT_EQ(outliers(three, 100000), (QList<AiReportOutlier>{{"2025-03-03", "식비", 25000, 2.5}}));
    EXPECT_TRUE(outliers(three, 28000).isEmpty());  // 7 % more than before
    // Keeps 25,000 and 2,500: two purchases are too few for one to stand out.
    EXPECT_TRUE(outliers(three.mid(0, 2), std::nullopt).isEmpty());
    // An excluded expense neither counts nor stands out.
    QList<Expense> withExcluded = three;
    // Placed in front because it is the newest. If it counted, the average would be 30,000 and the
    // 25,000 would fall below it.
    withExcluded.prepend(aiSpend(90000, QDate(2025, 3, 4), "food", true));
    EXPECT_EQ(outliers(withExcluded, std::nullopt).size(), 1);

    // In the document the multiple stays a real with one decimal.
    const Json document = aiDocument(buildAiReportPayload(aiArgs(kMarch, at(2025, 3, 10, 15), three)));
    EXPECT_EQ(dumpJson(document["outliers"]),
              QByteArray(R"([{"date":"2025-03-03","category":"식비","amount":25000,"vsCategoryAvgX":2.5}])"));
}

TEST_P(AiReportBuilderTest, TheDriverSplitsTheIncreaseIntoCountAndPrice) {
    const auto repeated = [](int count, double amount, int month) {
        QList<Expense> list;
        for (int i = 0; i < count; ++i) list.append(aiSpend(amount, QDate(2025, month, i + 1)));
        return list;
    };
    struct Case {
        const char* name;
        QList<Expense> now;
        QList<Expense> before;
        const char* driver;
    };
    // byCount is the change in count times the previous average and byPrice the rest of the
    // increase: in the row "both", (4 - 3) × 10,000 = 10,000 and 26,000 - 10,000 = 16,000. Fewer
    // purchases make byCount negative and byPrice larger than the increase itself. With a previous
    // average of 0 the multiple is null instead of a division by zero; the cafe expense there
    // keeps the previous spending above 0, without which there would be no comparison.
    const Case cases[] = {
        {"more purchases", repeated(6, 10000, 3), repeated(3, 10000, 2),
         R"({"name":"식비","amount":60000,"prevAmount":30000,"delta":30000,"count":6,"prevCount":3,"avg":10000,"prevAvg":10000,"byCount":30000,"byPrice":0,"cause":"count","bigItems":[]})"},
        {"dearer purchases", repeated(3, 20000, 3), repeated(3, 10000, 2),
         R"({"name":"식비","amount":60000,"prevAmount":30000,"delta":30000,"count":3,"prevCount":3,"avg":20000,"prevAvg":10000,"byCount":0,"byPrice":30000,"cause":"price","bigItems":[{"date":"2025-03-03","amount":20000,"vsAvgX":2.0},{"date":"2025-03-02","amount":20000,"vsAvgX":2.0},{"date":"2025-03-01","amount":20000,"vsAvgX":2.0}]})"},
        {"both", repeated(4, 14000, 3), repeated(3, 10000, 2),
         R"({"name":"식비","amount":56000,"prevAmount":30000,"delta":26000,"count":4,"prevCount":3,"avg":14000,"prevAvg":10000,"byCount":10000,"byPrice":16000,"cause":"both","bigItems":[]})"},
        // Measured on the unrounded amount: 14,999.5 is below 1.5 × 10,000 although it rounds to 15,000.
        {"big items before rounding", {aiSpend(14999.5, QDate(2025, 3, 1)), aiSpend(45000.5, QDate(2025, 3, 2))}, repeated(3, 10000, 2),
         R"({"name":"식비","amount":60001,"prevAmount":30000,"delta":30001,"count":2,"prevCount":3,"avg":30001,"prevAvg":10000,"byCount":-10000,"byPrice":40001,"cause":"price","bigItems":[{"date":"2025-03-02","amount":45001,"vsAvgX":4.5}]})"},
        {"a previous average of 0", repeated(2, 10000, 3), {aiSpend(0.4, QDate(2025, 2, 1)), aiSpend(0.3, QDate(2025, 2, 2)), aiSpend(5000, QDate(2025, 2, 3), "cafe")},
         R"({"name":"식비","amount":20000,"prevAmount":0,"delta":20000,"count":2,"prevCount":2,"avg":10000,"prevAvg":0,"byCount":0,"byPrice":20000,"cause":"price","bigItems":[{"date":"2025-03-02","amount":10000,"vsAvgX":null},{"date":"2025-03-01","amount":10000,"vsAvgX":null}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AiReportPayloadArgs args = aiArgs(kMarch, at(2025, 3, 10, 15), c.now);
        args.previousExpenses = newestFirst(c.before);
        const Json document = aiDocument(buildAiReportPayload(args));
        // Compared as text, so the order of the keys counts too and 2.0 must not turn into 2.
        EXPECT_EQ(dumpJson(document["driver"]), QByteArray(c.driver));
    }

    // A category without previous purchases is never the driver, however it grew.
    AiReportPayloadArgs grown = aiArgs(kMarch, at(2025, 3, 10, 15),
                                       {aiSpend(90000, QDate(2025, 3, 1), "cafe"), aiSpend(6000, QDate(2025, 3, 2))});
    // Cafe grew by 90,000 from nothing and is passed over; food, with 6,000 against 5,000, is the
    // driver on an increase of 1,000.
    grown.previousExpenses = newestFirst({aiSpend(5000, QDate(2025, 2, 1))});
    EXPECT_EQ(aiDocument(buildAiReportPayload(grown))["driver"]["name"], "식비");
    // Food has now fallen by 1,000 and cafe still does not qualify, so no driver remains and the
    // key is absent, not null.
    grown.previousExpenses = newestFirst({aiSpend(7000, QDate(2025, 2, 1))});
    EXPECT_FALSE(aiDocument(buildAiReportPayload(grown)).contains("driver"));
}

TEST_P(AiReportBuilderTest, UpcomingCountsTheBudgetIncludedRestOfTheCycle) {
    const QList<Expense> later = newestFirst({aiSpend(30000, QDate(2025, 3, 31), "housing"), aiSpend(5000, QDate(2025, 3, 31)),
                                              aiSpend(70000, QDate(2025, 3, 31), "gift", true)});
    struct Case {
        const char* name;
        QDateTime now;
        double spent;
        qint64 budget;
        const char* upcoming;  // nullptr: none
    };
    // 300,000 - 200,000 - 35,000 leaves 65,000, for one day on the 30th and also on the 31st,
    // where 0 remaining days count as 1. With 290,000 spent the rest stays negative while the
    // daily amount stops at 0. Without a budget both of these figures are absent. A closed cycle
    // ignores the later expenses passed in.
    const Case cases[] = {
        {"the day before the last", at(2025, 3, 30, 15), 200000, 300000,
         R"({"total":35000,"count":2,"items":[{"date":"2025-03-31","category":"주거","amount":30000},{"date":"2025-03-31","category":"식비","amount":5000}],"remainingAfter":65000,"dailyAllowanceAfter":65000})"},
        {"no days left divides by 1", at(2025, 3, 31, 8), 200000, 300000,
         R"({"total":35000,"count":2,"items":[{"date":"2025-03-31","category":"주거","amount":30000},{"date":"2025-03-31","category":"식비","amount":5000}],"remainingAfter":65000,"dailyAllowanceAfter":65000})"},
        {"over the budget after them", at(2025, 3, 30, 15), 290000, 300000,
         R"({"total":35000,"count":2,"items":[{"date":"2025-03-31","category":"주거","amount":30000},{"date":"2025-03-31","category":"식비","amount":5000}],"remainingAfter":-25000,"dailyAllowanceAfter":0})"},
        {"no budget", at(2025, 3, 30, 15), 290000, 0,
         R"({"total":35000,"count":2,"items":[{"date":"2025-03-31","category":"주거","amount":30000},{"date":"2025-03-31","category":"식비","amount":5000}]})"},
        {"a closed cycle", at(2025, 4, 1, 9), 200000, 300000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AiReportPayloadArgs args = aiArgs(kMarch, c.now, {aiSpend(c.spent, QDate(2025, 3, 1))});
        args.budgetAmount = c.budget;
        args.laterExpenses = later;
        const Json document = aiDocument(buildAiReportPayload(args));
        if (c.upcoming) EXPECT_EQ(dumpJson(document["upcoming"]), QByteArray(c.upcoming));
        else EXPECT_FALSE(document.contains("upcoming"));
    }

    // Fixed expenses and instalments are told apart; only excluded ones give none.
    QList<Expense> scheduled = {aiSpend(30000, QDate(2025, 3, 25), "housing")};
    // One expense carries both marks and is counted under each, so the two counts can add up to
    // more than the number of expenses.
    scheduled[0].isFixedExpense = true;
    scheduled[0].isInstallment = true;
    const std::optional<AiReportUpcoming> upcoming =
        AiReportSections::buildUpcoming(std::nullopt, aiCategoryName, true, 5, 0, scheduled);
    ASSERT_TRUE(upcoming);
    EXPECT_EQ(upcoming->fixedCount, 1);
    EXPECT_EQ(upcoming->installmentCount, 1);
    EXPECT_FALSE(AiReportSections::buildUpcoming(300000, aiCategoryName, true, 5, 0,
                                                 QList<Expense>{aiSpend(1, QDate(2025, 3, 25), "gift", true)}));
}

// Runs each test above once per entry of kStatsZones; without this line the suite would have no
// parameters and its tests would not run.
INSTANTIATE_TEST_SUITE_P(Zones, AiReportBuilderTest, ::testing::ValuesIn(kStatsZones), statsZoneName);

}  // namespace
}  // namespace quillet::test
