#include "features/stats/domain/income_span_amounts.h"

#include "features/income/domain/income_repository.h"
#include "features/stats/domain/zone_kept_values.h"

#include <QDateTime>

#include <algorithm>
#include <iterator>
#include <utility>

namespace quillet {

namespace {

using MsSpan = std::pair<qint64, qint64>;  // both ends included
using Month = IncomeSpanAmounts::Month;

// Past this many runs of months to read again the span is read whole: each
// run is a statement of its own.
constexpr std::size_t kMostRunsReadApart = 4;
constexpr qsizetype kRoomForNewIncomes = 8;

// The span cut at each local month's first midnight, newest month first,
// kept per span and zone: every save asks for the same months, and each
// cut is a local-time conversion.
const std::vector<MsSpan>& monthsOf(const MsSpan& span) {
    thread_local ZoneKeptValues<MsSpan, std::vector<MsSpan>> kept(8);
    return kept.of(span, [&] {
        std::vector<MsSpan> months;
        const QDate firstDay = QDateTime::fromMSecsSinceEpoch(span.first).date();
        QDate month(firstDay.year(), firstDay.month(), 1);
        for (qint64 from = span.first; from <= span.second;) {
            month = month.addMonths(1);
            const qint64 next = std::max(month.startOfDay().toMSecsSinceEpoch(), from + 1);
            months.emplace_back(from, std::min(next - 1, span.second));
            from = next;
        }
        std::reverse(months.begin(), months.end());
        return months;
    });
}

QDateTime instantOf(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

// A newest-first read of the months [first, last) (newest first, one after
// another) moved into one list per month. The read orders by date, so each
// month's rows are one run of it, in the order its own read gives them.
void appendMonths(std::vector<Month>& held, QList<Income> read, std::vector<MsSpan>::const_iterator first,
                  std::vector<MsSpan>::const_iterator last) {
    Income* const rows = read.data();
    const qsizetype count = read.size();
    qsizetype at = 0;
    for (auto month = first; month != last; ++month) {
        const qint64 from = month->first;
        const qsizetype end = std::partition_point(rows + at, rows + count, [from](const Income& income) { return income.date >= from; }) - rows;
        Month kept{month->first, month->second, {}};
        if (at == 0 && end == count) {
            kept.incomes = std::move(read);  // all of the read is this month's
        } else {
            kept.incomes.reserve(end - at);
            for (qsizetype row = at; row < end; ++row) kept.incomes.append(std::move(rows[row]));
        }
        held.push_back(std::move(kept));
        at = end;
    }
}

IncomeSpanAmounts readWhole(const std::shared_ptr<IncomeRepository>& store, const StatsDateRange& span, std::optional<TableReadMark> mark) {
    const MsSpan whole{span.start.toMSecsSinceEpoch(), span.end.toMSecsSinceEpoch()};
    IncomeSpanAmounts amounts{whole.first, whole.second, std::nullopt, mark, store};
    Result<QList<Income>> read = store->getAmountsByDateRange(span.start, span.end);
    if (read.isFailure()) return amounts;
    const std::vector<MsSpan>& months = monthsOf(whole);
    std::vector<Month> held;
    held.reserve(months.size());
    appendMonths(held, std::move(read).value(), months.cbegin(), months.cend());
    amounts.months = std::move(held);
    return amounts;
}

bool sameMonths(const std::vector<Month>& held, const std::vector<MsSpan>& months) {
    if (held.size() != months.size()) return false;
    for (std::size_t i = 0; i < held.size(); ++i)
        if (held[i].fromMs != months[i].first || held[i].toMs != months[i].second) return false;
    return true;
}

}  // namespace

IncomeSpanAmounts IncomeSpanAmounts::read(const std::shared_ptr<IncomeRepository>& store, const StatsDateRange& span) {
    std::optional<TableReadMark> mark = store->datedReadMark();
    return readWhole(store, span, mark);
}

IncomeSpanAmounts IncomeSpanAmounts::readAgain(const std::shared_ptr<IncomeRepository>& store, const StatsDateRange& span,
                                               const IncomeSpanAmounts& earlier) {
    const MsSpan whole{span.start.toMSecsSinceEpoch(), span.end.toMSecsSinceEpoch()};
    std::optional<TableReadMark> now = store->datedReadMark();
    const std::vector<MsSpan>& months = monthsOf(whole);
    // The same months in instants: a moved local zone cuts others.
    if (!now || !earlier.readMark || !earlier.months || earlier.store.lock() != store || !sameMonths(*earlier.months, months))
        return readWhole(store, span, now);
    // Newest first, the runs of months (first and last index) some write has reached since.
    std::vector<std::pair<std::size_t, std::size_t>> touched;
    for (std::size_t month = 0; month < months.size(); ++month) {
        if (store->datedRowsUntouched(*earlier.readMark, *now, months[month].first, months[month].second + 1)) continue;
        if (!touched.empty() && touched.back().second + 1 == month) touched.back().second = month;
        else touched.emplace_back(month, month);
    }
    if (touched.size() > kMostRunsReadApart || (touched.size() == 1 && touched.front().second - touched.front().first + 1 == months.size()))
        return readWhole(store, span, now);
    IncomeSpanAmounts amounts{whole.first, whole.second, std::nullopt, now, store};
    std::vector<Month> held;
    held.reserve(months.size());
    std::size_t next = 0;
    for (const auto& [newest, oldest] : touched) {
        for (; next < newest; ++next) held.push_back((*earlier.months)[next]);
        // Room for what the months held and a few more: a save adds one.
        qsizetype expected = kRoomForNewIncomes;
        for (std::size_t month = newest; month <= oldest; ++month) expected += (*earlier.months)[month].incomes.size();
        Result<QList<Income>> read =
            store->getAmountsByDateRange(instantOf(months[oldest].first), instantOf(months[newest].second), expected);
        // A read of the whole span would fail on the same rows.
        if (read.isFailure()) return amounts;
        appendMonths(held, std::move(read).value(), months.cbegin() + std::ptrdiff_t(newest), months.cbegin() + std::ptrdiff_t(oldest + 1));
        next = oldest + 1;
    }
    for (; next < months.size(); ++next) held.push_back((*earlier.months)[next]);
    amounts.months = std::move(held);
    return amounts;
}

std::vector<QList<Income>> IncomeSpanAmounts::runs() const {
    std::vector<QList<Income>> lists;
    if (!months) return lists;
    lists.reserve(months->size());
    for (const Month& month : *months) lists.push_back(month.incomes);
    return lists;
}

QList<Income> IncomeSpanAmounts::within(qint64 from, qint64 to) const {
    if (!months) return {};
    for (const Month& month : *months)
        if (month.fromMs == from && month.toMs == to) return month.incomes;
    QList<Income> incomes;
    for (const Month& month : *months) {
        if (month.fromMs > to || month.toMs < from) continue;
        const auto first = std::partition_point(month.incomes.cbegin(), month.incomes.cend(),
                                                [to](const Income& income) { return income.date > to; });
        const auto last = std::partition_point(first, month.incomes.cend(), [from](const Income& income) { return income.date >= from; });
        std::copy(first, last, std::back_inserter(incomes));
    }
    return incomes;
}

}  // namespace quillet
