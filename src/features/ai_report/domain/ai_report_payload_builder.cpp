/*
 * Computes the figures of one budget cycle and writes them as a JSON document, with a verdict and
 * a fingerprint beside it. buildAiReportPayload settles dates and spending first, because the
 * budget figures, the verdict and the category rows build on them, and then adds the document's
 * blocks one after another through the small Json helpers. The "prev" and "driver" blocks and the
 * previous amounts in rows and trend are written only when the previous cycle had spending of at
 * least 1.
 */
#include "features/ai_report/domain/ai_report_payload_builder.h"

#include "base/json.h"
#include "core/rounding.h"
#include "features/expense/domain/cycle_spending_service.h"
#include "features/stats/domain/period_ledger_summary.h"

#include <algorithm>

namespace quillet {

namespace {

// Categories beyond this many share the merged row, so the breakdown has at most nine rows.
constexpr int kAiReportNamedRows = 8;

// The cycle in local calendar days. Elapsed days run from `start` to `queryEnd`, total days from
// `start` to `end`, and both count their first and last day.
struct AiReportPeriod {
    QDate start;
    QDate end;
    QDate queryEnd;
    int elapsedDays = 0;
    int totalDays = 0;
    int remainingDays = 0;
    bool ongoing = false;
};

struct AiReportBudgetFigures {
    qint64 total = 0;
    qint64 spent = 0;
    int usagePct = 0;
    int elapsedPct = 0;
    qint64 paceIndex = 0;
    qint64 dailyAvg = 0;
    qint64 dailyAllowanceLeft = 0;
    qint64 projectedTotal = 0;
    qint64 projectedOverrun = 0;
};

// Expects a budget above 0. Example: 120000 spent of 300000 after 10 of 30 days gives usage 40 %,
// elapsed 33 %, a daily average of 12000, 180000 / 20 = 9000 left per day, a projected total of
// 360000 and an overrun of 60000.
AiReportBudgetFigures budgetFigures(qint64 budget, qint64 spent, const AiReportPeriod& period) {
    AiReportBudgetFigures figures;
    figures.total = budget;
    figures.spent = spent;
    figures.usagePct = AiReportFigures::pct(spent, budget);
    figures.elapsedPct = AiReportFigures::pct(period.elapsedDays, period.totalDays);
    // 100 means that money and time run level; above it, money goes faster. It is made from the
    // rounded percentages: 4000 / 33 gives 121. The zero test is needed even after a day has
    // passed, as 1 day of 365 rounds to 0 %.
    figures.paceIndex = figures.elapsedPct == 0 ? 0 : roundedQuotient(qint64(figures.usagePct) * 100, figures.elapsedPct);
    figures.dailyAvg = period.elapsedDays == 0 ? 0 : roundedQuotient(spent, period.elapsedDays);
    // On the last day of an ongoing cycle the rest is today's; a closed one has none.
    int days = period.remainingDays;
    if (days < 1) days = period.ongoing ? 1 : 0;
    const qint64 left = budget - spent;
    // An overspent budget makes `left` negative; both bounds are then 0 and so is the allowance.
    // The max keeps the upper bound from falling below the lower one, which std::clamp does not
    // permit.
    figures.dailyAllowanceLeft = days == 0 ? 0 : std::clamp<qint64>(roundedQuotient(left, days), 0, std::max<qint64>(left, 0));
    // Multiplies before dividing: 100 spent in 3 of 30 days projects to 1000, while a rounded
    // daily 33 times 30 would give 990.
    figures.projectedTotal =
        period.elapsedDays == 0 ? spent : roundedQuotient(spent * period.totalDays, period.elapsedDays);
    figures.projectedOverrun = figures.projectedTotal > budget ? figures.projectedTotal - budget : 0;
    return figures;
}

// A figure that is not known leaves its key out instead of writing null, so a placeholder for it
// counts as an unknown path.
Json rowJson(const AiReportCategoryRow& row, bool withPrevious) {
    Json json = Json::object();
    json["name"] = row.name;
    json["amount"] = row.amount;
    json["sharePct"] = row.sharePct;
    if (withPrevious && row.prevAmount) json["prevAmount"] = *row.prevAmount;
    if (withPrevious && row.deltaPct) json["deltaPct"] = *row.deltaPct;
    if (row.budget) json["budget"] = *row.budget;
    if (row.overBy) json["overBy"] = *row.overBy;
    return json;
}

// Reads both optionals without a test, so the row must have a previous amount and a percentage.
// The delta keeps its sign and is negative for a decrease.
Json extremeJson(const AiReportCategoryRow& row) {
    Json json = Json::object();
    json["name"] = row.name;
    json["delta"] = row.amount - *row.prevAmount;
    json["deltaPct"] = *row.deltaPct;
    return json;
}

Json driverJson(const AiReportDriver& driver) {
    Json json = Json::object();
    json["name"] = driver.name;
    json["amount"] = driver.amount;
    json["prevAmount"] = driver.prevAmount;
    json["delta"] = driver.delta;
    json["count"] = driver.count;
    json["prevCount"] = driver.prevCount;
    json["avg"] = driver.avg;
    json["prevAvg"] = driver.prevAvg;
    json["byCount"] = driver.byCount;
    json["byPrice"] = driver.byPrice;
    json["cause"] = driver.cause;
    Json items = Json::array();
    for (const AiReportDriver::BigItem& item : driver.bigItems) {
        Json entry = Json::object();
        entry["date"] = item.date;
        entry["amount"] = item.amount;
        // Null is written here instead of leaving the key out, so each item has the same keys.
        entry["vsAvgX"] = item.vsAvgX ? Json(*item.vsAvgX) : Json(nullptr);
        items.push_back(std::move(entry));
    }
    json["bigItems"] = std::move(items);
    return json;
}

Json upcomingJson(const AiReportUpcoming& upcoming) {
    Json json = Json::object();
    json["total"] = upcoming.total;
    json["count"] = upcoming.count;
    // A count of zero is left out, here and for installments, while the overall count is always
    // written.
    if (upcoming.fixedCount > 0) json["fixedCount"] = upcoming.fixedCount;
    if (upcoming.installmentCount > 0) json["installmentCount"] = upcoming.installmentCount;
    Json items = Json::array();
    for (const AiReportUpcoming::Item& item : upcoming.items) {
        Json entry = Json::object();
        entry["date"] = item.date;
        entry["category"] = item.category;
        entry["amount"] = item.amount;
        items.push_back(std::move(entry));
    }
    json["items"] = std::move(items);
    if (upcoming.remainingAfter) json["remainingAfter"] = *upcoming.remainingAfter;
    if (upcoming.dailyAllowanceAfter) json["dailyAllowanceAfter"] = *upcoming.dailyAllowanceAfter;
    return json;
}

}  // namespace

// The order of the tests matters: money already overspent outweighs all else, and a closed cycle
// within budget is good whatever its pace. With a budget of 300000, a projected overrun of 60000
// gives over, but only caution before day 5; an overrun of 15000 is exactly 5 % and stays at
// caution.
AiReportVerdict aiReportVerdict(qint64 spent, qint64 budget, bool ongoing, qint64 paceIndex, qint64 projectedOverrun,
                                int elapsedDays) {
    if (spent > budget) return AiReportVerdict::over;
    if (!ongoing) return AiReportVerdict::good;
    if (projectedOverrun == 0) return paceIndex <= 105 ? AiReportVerdict::good : AiReportVerdict::caution;
    // Too few days for a projection to condemn the cycle.
    if (elapsedDays < 5) return AiReportVerdict::caution;
    // More than 5 % of the budget, compared exactly.
    if (projectedOverrun * 20 > budget) return AiReportVerdict::over;
    return AiReportVerdict::caution;
}

// Shares are rounded row by row and need not add up to 100: three equal categories show 33 each.
// The merged row carries an amount and a share but no comparison or budget.
QList<AiReportCategoryRow> buildAiReportCategoryRows(const CategorySums& sums, qint64 spent,
                                                     const std::optional<CategorySums>& previousSums,
                                                     const QMap<QString, qint64>& categoryBudgets,
                                                     const AiReportNameOf& nameOf, const QString& otherLabel) {
    const QList<CategorySum> sorted = sums.largestFirst();
    QList<AiReportCategoryRow> rows;
    qint64 rest = 0;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const QString& id = sorted[i].categoryId;
        const qint64 amount = sorted[i].amount;
        if (i >= kAiReportNamedRows) {
            rest += amount;
            continue;
        }
        AiReportCategoryRow row;
        row.categoryId = id;
        row.name = nameOf(id);
        row.amount = amount;
        row.sharePct = AiReportFigures::pct(amount, spent);
        // Stays unset for a category that did not occur in the previous cycle, which leaves
        // deltaPct unset as well.
        if (previousSums) row.prevAmount = AiReportFigures::sumOf(*previousSums, id);
        // A previous sum can be 0, for instance when small amounts round to nothing, and could not
        // be divided by. From 12000 to 15000 gives 300000 / 12000 = 25.
        if (row.prevAmount && *row.prevAmount != 0)
            row.deltaPct = int(roundedQuotient((amount - *row.prevAmount) * 100, *row.prevAmount));
        const auto budget = categoryBudgets.constFind(id);
        if (budget != categoryBudgets.constEnd()) {
            row.budget = *budget;
            // Spending that just reaches the category's budget is not over it and leaves overBy
            // unset.
            if (amount > *budget) row.overBy = amount - *budget;
        }
        rows.append(row);
    }
    // Tests the number of categories, not `rest`, so the merged row appears even when its amount
    // is 0.
    if (sorted.size() > kAiReportNamedRows) {
        AiReportCategoryRow merged;
        merged.categoryId = QStringLiteral("_etc");
        merged.name = otherLabel;
        merged.amount = rest;
        merged.sharePct = AiReportFigures::pct(rest, spent);
        rows.append(merged);
    }
    return rows;
}

AiReportPayload buildAiReportPayload(const AiReportPayloadArgs& args) {
    const StatsDateRange span = resolveLedgerRangeForCycle(args.cycle, args.now);
    const PeriodLedgerSummary summary = buildPeriodLedgerSummary(args.expenses, args.incomes, span);
    const qint64 spent = summary.expenseTotal;

    AiReportPeriod period;
    period.start = args.cycle.start.toLocalTime().date();
    period.end = args.cycle.end.toLocalTime().date();
    period.queryEnd = span.end.toLocalTime().date();
    // Counted up to the end of the queried span, not the end of the cycle; averages and
    // projections rest on this number.
    period.elapsedDays = AiReportFigures::daySpan(period.start, period.queryEnd);
    period.totalDays = AiReportFigures::daySpan(period.start, period.end);
    // Never negative, even if the span reached past the cycle's end. The inner max keeps the
    // clamp's bounds in order should the cycle's dates be reversed.
    period.remainingDays = std::clamp(period.totalDays - period.elapsedDays, 0, std::max(period.totalDays, 0));
    // Compared by local date, so the cycle counts as ongoing through the whole of its last day.
    period.ongoing = args.now.toLocalTime().date() <= period.end;

    const bool hasBudget = args.budgetAmount > 0;
    std::optional<AiReportBudgetFigures> budget;
    AiReportVerdict verdict = AiReportVerdict::good;
    if (hasBudget) {
        budget = budgetFigures(args.budgetAmount, spent, period);
        verdict = aiReportVerdict(spent, args.budgetAmount, period.ongoing, budget->paceIndex, budget->projectedOverrun,
                                  period.elapsedDays);
    }

    std::optional<CategorySums> previousSums;
    if (args.previousExpenses) previousSums = AiReportFigures::sumByCategory(*args.previousExpenses);
    const QList<AiReportCategoryRow> rows =
        buildAiReportCategoryRows(AiReportFigures::sumByCategory(args.expenses), spent, previousSums,
                                  args.categoryBudgets, args.nameOf, args.otherLabel);

    const qint64 prevSpent = args.previousExpenses ? CycleSpendingService::budgetIncludedSum(*args.previousExpenses) : 0;
    // Previous expenses that are known but sum to 0 offer nothing to compare with. The
    // "firstCycle" flag asks only whether they were given at all, so it stays false in that case.
    const bool hasPrev = args.previousExpenses && prevSpent >= 1;

    // Keys keep the order in which they are added, so moving a block below changes the text of the
    // document.
    Json document = Json::object();
    document["v"] = 1;
    document["kind"] = "budget_cycle";
    document["state"] = period.ongoing ? "ongoing" : "closed";
    document["verdict"] = verdictName(verdict);
    document["locale"] = args.locale;
    document["currency"] = args.currencyUnit;

    Json periodJson = Json::object();
    periodJson["start"] = AiReportFigures::isoDate(period.start);
    periodJson["end"] = AiReportFigures::isoDate(period.end);
    periodJson["queryEnd"] = AiReportFigures::isoDate(period.queryEnd);
    periodJson["elapsedDays"] = period.elapsedDays;
    periodJson["totalDays"] = period.totalDays;
    periodJson["remainingDays"] = period.remainingDays;
    document["period"] = std::move(periodJson);

    if (budget) {
        Json budgetJson = Json::object();
        budgetJson["total"] = budget->total;
        budgetJson["spent"] = budget->spent;
        budgetJson["remaining"] = budget->total - budget->spent;
        budgetJson["usagePct"] = budget->usagePct;
        budgetJson["elapsedPct"] = budget->elapsedPct;
        budgetJson["paceIndex"] = budget->paceIndex;
        budgetJson["dailyAvg"] = budget->dailyAvg;
        budgetJson["dailyAllowanceLeft"] = budget->dailyAllowanceLeft;
        budgetJson["projectedTotal"] = budget->projectedTotal;
        budgetJson["projectedOverrun"] = budget->projectedOverrun;
        document["budget"] = std::move(budgetJson);
    } else {
        // The key stays, as null, when no budget is set, and so does "prev" further down; "driver"
        // and "upcoming" are left out instead.
        document["budget"] = nullptr;
    }

    // Also feeds the sparseHistory flag: of 10 elapsed days, 8 without spending leave 2, and 20 <
    // 30 sets it; with 3 recorded days, 30 < 30 does not.
    const int recordedDays = period.elapsedDays - summary.noSpendDays;
    Json ledger = Json::object();
    ledger["income"] = summary.incomeTotal;
    ledger["spent"] = spent;
    ledger["excludedSpent"] = summary.excludedTotal;
    ledger["net"] = summary.incomeTotal - spent;
    ledger["noSpendDays"] = summary.noSpendDays;
    ledger["recordedDays"] = recordedDays;
    document["ledger"] = std::move(ledger);

    Json categories = Json::array();
    for (const AiReportCategoryRow& row : rows) categories.push_back(rowJson(row, hasPrev));
    document["categories"] = std::move(categories);

    if (hasPrev) {
        Json prev = Json::object();
        prev["label"] = args.previousLabel;
        prev["spent"] = prevSpent;
        prev["deltaAmount"] = spent - prevSpent;
        prev["deltaPct"] = AiReportFigures::signedPct(spent - prevSpent, prevSpent);
        // Takes only rows that have both a previous amount and a percentage, which extremeJson
        // relies on. New categories and the merged row drop out here.
        QList<AiReportCategoryRow> compared;
        for (const AiReportCategoryRow& row : rows)
            if (row.prevAmount && row.deltaPct) compared.append(row);
        // One sort by change serves both ends: the largest rise comes first, the largest fall
        // last. Equal changes keep the order of the rows.
        std::stable_sort(compared.begin(), compared.end(), [](const AiReportCategoryRow& a, const AiReportCategoryRow& b) {
            return a.amount - *a.prevAmount > b.amount - *b.prevAmount;
        });
        // Without this test, a cycle in which all categories fell would show its smallest fall as
        // an increase. With a single compared row, first and last are the same, and at most one of
        // the two conditions holds.
        if (!compared.isEmpty() && compared.first().amount > *compared.first().prevAmount)
            prev["topIncrease"] = extremeJson(compared.first());
        if (!compared.isEmpty() && compared.last().amount < *compared.last().prevAmount)
            prev["topDecrease"] = extremeJson(compared.last());
        document["prev"] = std::move(prev);
    } else {
        document["prev"] = nullptr;
    }

    const QList<AiReportTrendBucket> trend =
        AiReportSections::buildTrendBuckets(args.expenses, args.cycle.start, span.end);
    QList<AiReportTrendBucket> previousTrend;
    if (args.previousExpenses && args.previousRange)
        previousTrend =
            AiReportSections::buildTrendBuckets(*args.previousExpenses, args.previousRange->start, args.previousRange->end);
    Json trendJson = Json::array();
    // Buckets are paired by position, not by label. Where the previous cycle has fewer of them,
    // the later ones go without prevAmount.
    for (qsizetype i = 0; i < trend.size(); ++i) {
        Json bucket = Json::object();
        bucket["label"] = trend[i].label;
        bucket["amount"] = trend[i].amount;
        if (hasPrev && i < previousTrend.size()) bucket["prevAmount"] = previousTrend[i].amount;
        trendJson.push_back(std::move(bucket));
    }
    document["trend"] = std::move(trendJson);

    Json outliers = Json::array();
    for (const AiReportOutlier& outlier : AiReportSections::buildOutliers(args.expenses, args.nameOf, previousSums)) {
        Json entry = Json::object();
        entry["date"] = outlier.date;
        entry["category"] = outlier.category;
        entry["amount"] = outlier.amount;
        entry["vsCategoryAvgX"] = outlier.vsCategoryAvgX;
        outliers.push_back(std::move(entry));
    }
    document["outliers"] = std::move(outliers);

    if (hasPrev) {
        const std::optional<AiReportDriver> driver =
            AiReportSections::buildDriver(args.expenses, args.previousExpenses, AiReportSections::topIncreaseRow(rows));
        if (driver) document["driver"] = driverJson(*driver);
    }
    // Without a budget, none is passed on rather than 0, which would look like a real limit.
    const std::optional<AiReportUpcoming> upcoming = AiReportSections::buildUpcoming(
        hasBudget ? std::optional<qint64>(args.budgetAmount) : std::nullopt, args.nameOf, period.ongoing,
        period.remainingDays, spent, args.laterExpenses);
    if (upcoming) document["upcoming"] = upcomingJson(*upcoming);

    int includedCount = 0;
    for (const Expense& expense : args.expenses)
        if (CycleSpendingService::isBudgetIncluded(expense)) ++includedCount;
    // Either shortage is enough: 20 expenses within 4 days are as thin as 4 expenses within 20
    // days. Only budget-included expenses count.
    const bool dataThin = includedCount < 5 || period.elapsedDays < 5;
    Json flags = Json::object();
    flags["hasCategoryBudgets"] = !args.categoryBudgets.isEmpty();
    flags["firstCycle"] = !args.previousExpenses.has_value();
    flags["dataThin"] = dataThin;
    // Fewer than three days in ten with spending.
    flags["sparseHistory"] = period.elapsedDays >= 1 && recordedDays * 10 < period.elapsedDays * 3;
    flags["budgetUnset"] = !hasBudget;
    document["flags"] = std::move(flags);

    AiReportPayload payload;
    payload.json = dumpJson(document);
    payload.verdict = verdict;
    const qsizetype records = args.expenses.size() + args.incomes.size();
    // Joins the totals, the number of records and the last day counted, as in
    // "120000:250000:0:14:2025-06-10". A later day alone gives a new value, even if no record was
    // added.
    payload.fingerprint = QStringLiteral("%1:%2:%3:%4:%5")
                              .arg(spent)
                              .arg(summary.incomeTotal)
                              .arg(summary.excludedTotal)
                              .arg(records)
                              .arg(AiReportFigures::isoDate(period.queryEnd));
    // Later expenses count while the cycle is ongoing, so one that holds nothing but upcoming
    // items does not come out as 0. They are not part of the fingerprint's record number.
    payload.recordCount = int(records + (period.ongoing && args.laterExpenses ? args.laterExpenses->size() : 0));
    return payload;
}

}  // namespace quillet
