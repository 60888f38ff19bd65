/*
 * Reads the AI report's payload into plain figures and words the chart labels drawn from them. The
 * small card helpers walk the JSON by reference and turn a missing or wrongly typed member into a
 * harmless default, so read() can go through the sections without type checks of its own. What it
 * keeps is copied, so the figures do not depend on the parsed document afterwards. The trend
 * labels are made later from those figures: outside Korean, a bucket is named from the stored
 * period and its index.
 */
#include "features/ai_report/presentation/ai_report_card_figures.h"

#include "base/json.h"
#include "core/rounding.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quillet {

namespace {

// One shared null lets the helpers below return a reference even when there is nothing to refer
// to; a local one would dangle.
const Json& cardNull() {
    static const Json null;
    return null;
}

// The member `key` of `object`, or null when either is missing.
const Json& cardMember(const Json& object, const char* key) {
    // Checked first because a list, a number or the shared null has no members to look up. It also
    // lets lookups be chained: a member of a missing object is again null.
    if (!object.is_object()) return cardNull();
    const auto found = object.find(key);
    return found == object.end() ? cardNull() : *found;
}

const Json& cardObject(const Json& object, const char* key) {
    const Json& value = cardMember(object, key);
    return value.is_object() ? value : cardNull();
}

bool cardHasObject(const Json& object, const char* key) { return cardMember(object, key).is_object(); }

const Json& cardList(const Json& object, const char* key) {
    static const Json empty = Json::array();
    const Json& value = cardMember(object, key);
    return value.is_array() ? value : empty;
}

// Tells "no number" (nullopt) from a real 0, which cardInt merges. The JSON library counts
// unsigned numbers as integers too, so the first branch excludes them and the second handles them.
// Reals are cut toward zero: 1234.9 gives 1234 and -2.7 gives -2.
std::optional<qint64> cardOptionalInt(const Json& object, const char* key) {
    const Json& value = cardMember(object, key);
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto raw = value.get<std::uint64_t>();
        // A value above the qint64 maximum is held at that maximum; a direct cast could turn it
        // negative.
        return qint64(std::min<std::uint64_t>(raw, std::uint64_t(std::numeric_limits<qint64>::max())));
    }
    if (value.is_number_float()) {
        // Cut to a whole number; what no 64-bit amount can hold counts as missing.
        const double real = std::trunc(value.get<double>());
        constexpr double kCardLargestAmount = 9.0e18;
        if (!std::isfinite(real) || std::fabs(real) > kCardLargestAmount) return qint64(0);
        return qint64(real);
    }
    return std::nullopt;
}

qint64 cardInt(const Json& object, const char* key) { return cardOptionalInt(object, key).value_or(0); }

std::optional<double> cardOptionalReal(const Json& object, const char* key) {
    const Json& value = cardMember(object, key);
    if (value.is_number()) return value.get<double>();
    return std::nullopt;
}

QString cardText(const Json& object, const char* key) { return jsonString(cardMember(object, key)); }

// Text not in this exact form gives an invalid QDate, which aiReportTrendLabel tests for before it
// counts from the period start.
QDate cardDate(const Json& object, const char* key) {
    return QDate::fromString(cardText(object, key), QStringLiteral("yyyy-MM-dd"));
}

AiReportCardFigures::DatedAmount cardDated(const Json& row, const char* nameKey) {
    AiReportCardFigures::DatedAmount item;
    item.date = cardText(row, "date");
    if (nameKey) item.name = cardText(row, nameKey);
    item.amount = cardInt(row, "amount");
    return item;
}

QList<AiReportCardFigures::CategoryDelta> largestCategoryChanges(const Json& categories) {
    QList<AiReportCardFigures::CategoryDelta> changed;
    for (const Json& row : categories) {
        const std::optional<qint64> previous = cardOptionalInt(row, "prevAmount");
        // A category without a previous amount has nothing to compare with and is left out,
        // whereas a previous amount of 0 counts as a change once something is spent.
        if (!previous) continue;
        const qint64 amount = cardInt(row, "amount");
        if (amount == *previous) continue;
        changed.append({cardText(row, "name"), amount, *previous});
    }
    // Sorted by size regardless of direction: changes of +200, -500 and +500 come out as -500,
    // +500, +200. The stable sort keeps the payload's order between equal sizes, so the cut to
    // five is repeatable.
    std::stable_sort(changed.begin(), changed.end(), [](const auto& a, const auto& b) {
        return std::llabs(a.change()) > std::llabs(b.change());
    });
    if (changed.size() > 5) changed.resize(5);
    return changed;
}

}  // namespace

double AiReportCardFigures::Gauge::fraction() const {
    if (total == 0) return 0.0;
    return std::clamp(double(spent) / double(total), 0.0, 1.0);
}

AiReportCardFigures AiReportCardFigures::read(const QByteArray& json) {
    const Json document = parseJson(json);
    AiReportCardFigures figures;
    const Json& period = cardObject(document, "period");
    figures.periodStart = cardDate(period, "start");
    figures.periodQueryEnd = cardDate(period, "queryEnd");

    // The optional is set only when the object exists, so a card can tell no budget from a budget
    // of 0. The remaining days come from "period", not from "budget".
    if (cardHasObject(document, "budget")) {
        const Json& budget = cardObject(document, "budget");
        figures.budget = Gauge{cardInt(budget, "total"), cardInt(budget, "spent"), cardInt(budget, "usagePct"),
                               cardInt(period, "remainingDays")};
    }

    // Read before the comparison and the daily average, since both use figures.ledger.spent.
    const Json& ledger = cardObject(document, "ledger");
    figures.ledger = {cardInt(ledger, "income"), cardInt(ledger, "spent"), cardInt(ledger, "net")};

    if (cardHasObject(document, "upcoming")) {
        const Json& upcoming = cardObject(document, "upcoming");
        Upcoming scheduled;
        scheduled.total = cardInt(upcoming, "total");
        for (const Json& item : cardList(upcoming, "items")) scheduled.items.append(cardDated(item, "category"));
        scheduled.remainingAfter = cardOptionalInt(upcoming, "remainingAfter");
        scheduled.dailyAllowanceAfter = cardOptionalInt(upcoming, "dailyAllowanceAfter");
        figures.upcoming = scheduled;
    }

    const Json& categories = cardList(document, "categories");
    if (cardHasObject(document, "prev")) {
        const Json& prev = cardObject(document, "prev");
        figures.comparison = Comparison{figures.ledger.spent, cardText(prev, "label"), cardInt(prev, "spent")};
        figures.deltas = largestCategoryChanges(categories);
    }

    if (!categories.empty()) {
        // The first row is taken as the biggest without comparing amounts, so the payload has to
        // list categories largest first; the outliers below are used the same way.
        const Json& first = categories.front();
        figures.highlights.biggestCategory = DatedAmount{QString(), cardText(first, "name"), cardInt(first, "amount"), {}};
        figures.highlights.biggestSharePct = cardInt(first, "sharePct");
    }
    const Json& outliers = cardList(document, "outliers");
    if (!outliers.empty()) figures.highlights.largestExpense = cardDated(outliers.front(), "category");
    const qint64 elapsedDays = cardInt(period, "elapsedDays");
    // With no elapsed day the average is 0 instead of a division by zero; 10000 spent over 4 days
    // gives 2500.
    figures.highlights.dailyAverage = elapsedDays > 0 ? roundedQuotient(figures.ledger.spent, elapsedDays) : 0;
    figures.highlights.noSpendDays = cardInt(ledger, "noSpendDays");

    for (const Json& bucket : cardList(document, "trend"))
        figures.trend.append({cardText(bucket, "label"), cardInt(bucket, "amount"), cardOptionalInt(bucket, "prevAmount")});

    if (cardHasObject(document, "driver")) {
        const Json& driver = cardObject(document, "driver");
        Driver why;
        why.name = cardText(driver, "name");
        why.delta = cardInt(driver, "delta");
        why.cause = cardText(driver, "cause");
        why.count = cardInt(driver, "count");
        why.previousCount = cardInt(driver, "prevCount");
        why.average = cardInt(driver, "avg");
        why.previousAverage = cardInt(driver, "prevAvg");
        for (const Json& item : cardList(driver, "bigItems")) {
            DatedAmount big = cardDated(item, nullptr);
            big.times = cardOptionalReal(item, "vsAvgX");
            why.bigItems.append(big);
        }
        figures.driver = why;
    }
    return figures;
}

QString aiReportShortDate(const QString& isoDate) {
    if (isoDate.size() < 10) return isoDate;
    // Only the first ten characters count, so "2025-03-05T09:30" also gives "3/5".
    const QDate date = QDate::fromString(isoDate.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return isoDate;
    return QString::number(date.month()) + QLatin1Char('/') + QString::number(date.day());
}

double aiReportTrendBarHeight(qint64 value, qint64 largest) {
    if (largest <= 0) return 2.0;
    // With a largest of 200, a value of 50 gives 16; 1 of 1000 would give 0.064 and is raised to
    // 2.
    return std::max(2.0, double(value) * 64.0 / double(largest));
}

bool aiReportTrendLabelShown(int index, int bucketCount) { return bucketCount < 9 || index % 2 == 0; }

QString aiReportTrendLabel(const AiReportCardFigures& figures, int index, AppLanguage language) {
    const QString payloadLabel = index >= 0 && index < figures.trend.size() ? figures.trend[index].label : QString();
    if (language == AppLanguage::Korean || !figures.periodStart.isValid() || !figures.periodQueryEnd.isValid())
        return payloadLabel;
    const std::optional<AiReportTrendKind> kind = AiReportSections::trendKindOf(figures.periodStart, figures.periodQueryEnd);
    if (!kind) return payloadLabel;
    const bool japanese = language == AppLanguage::Japanese;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Months are counted from the first of the starting month and roll over the year: a start of
    // 2024-11-15 gives 2025-01-01 at index 2, so "Jan" or "Jan 25".
    const QDate firstMonth(figures.periodStart.year(), figures.periodStart.month(), 1);
    switch (*kind) {
    case AiReportTrendKind::daily: {
        // The index counts days from the period start and rolls over month ends: a start of 30
        // April gives "1" at index 1.
        const int day = figures.periodStart.addDays(index).day();
        return japanese ? QString::number(day) + QStringLiteral("日") : QString::number(day);
    }
    case AiReportTrendKind::weekly:
        return japanese ? QStringLiteral("第%1週").arg(index + 1) : QStringLiteral("Week %1").arg(index + 1);
    case AiReportTrendKind::monthly: {
        const QDate month = firstMonth.addMonths(index);
        return japanese ? QString::number(month.month()) + QStringLiteral("月") : english.toString(month, QStringLiteral("MMM"));
    }
    case AiReportTrendKind::monthlyAcrossYears: {
        const QDate month = firstMonth.addMonths(index);
        return japanese ? QLocale(QLocale::Japanese, QLocale::Japan).toString(month, QStringLiteral("yy年M月"))
                        : english.toString(month, QStringLiteral("MMM yy"));
    }
    case AiReportTrendKind::yearly: {
        const int year = figures.periodStart.year() + index;
        return japanese ? QString::number(year) + QStringLiteral("年") : QString::number(year);
    }
    }
    return payloadLabel;
}

// Matches the whole Korean text, so a label other than the two below is returned untranslated.
// Languages other than Korean and Japanese get the English wording.
QString aiReportPreviousLabel(const QString& payloadLabel, AppLanguage language) {
    if (language == AppLanguage::Korean) return payloadLabel;
    const bool japanese = language == AppLanguage::Japanese;
    if (payloadLabel == QStringLiteral("지난 주기 같은 기간"))
        return japanese ? QStringLiteral("前サイクルの同じ期間") : QStringLiteral("Same span last cycle");
    if (payloadLabel == QStringLiteral("지난 주기")) return japanese ? QStringLiteral("前サイクル") : QStringLiteral("Last cycle");
    return payloadLabel;
}

}  // namespace quillet
