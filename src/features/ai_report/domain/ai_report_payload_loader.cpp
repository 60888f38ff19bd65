/*
 * Gathers the data for one report and passes it to buildAiReportPayload in a single args struct.
 * One clock reading fixes the span, and the bounds of the later reads come from that span and the
 * request's cycles. A failed first read ends the call, while a later one leaves its field empty,
 * so the report is built without that part. Currency, names and budgets are filled in last, as
 * they need no read.
 */
#include "features/ai_report/domain/ai_report_payload_loader.h"

#include "core/currency/currency_formatter.h"
#include "core/time/calendar.h"
#include "features/ai_report/domain/ai_report_payload_builder.h"
#include "features/expense/domain/expense_repository.h"
#include "features/income/domain/income_repository.h"
#include "features/stats/domain/period_ledger_summary.h"
#include "platform/clock/clock.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

namespace {

// An empty set means no filter, not an empty result. The list is taken by value, so removeIf works
// on this function's own copy.
QList<Expense> ofCategories(QList<Expense> expenses, const QSet<QString>& categoryIds) {
    if (categoryIds.isEmpty()) return expenses;
    expenses.removeIf([&](const Expense& expense) { return !categoryIds.contains(expense.categoryId); });
    return expenses;
}

}  // namespace

// The request is taken by value, so the coroutine holds its own copy; the formatter and both
// repositories are references and must outlive the run. A thrown AiReportStateError reaches the
// caller when the task is awaited.
QCoro::Task<AiReportPayload> buildAiReportPayloadFor(const CurrencyFormatter& formatter, ExpenseRepository& expenses,
                                                     IncomeRepository& incomes, AiReportRequest request) {
    AiReportPayloadArgs args;
    args.now = Clock::current().now();
    const StatsDateRange span = resolveLedgerRangeForCycle(request.cycle, args.now);

    Result<QList<Expense>> spent = expenses.getByDateRange(span.start, span.end);
    if (spent.isFailure()) throw AiReportStateError(spent.message());
    args.expenses = ofCategories(std::move(spent).value(), request.categoryFilter);

    // A filtered report is about those categories' spending only.
    if (request.categoryFilter.isEmpty()) {
        const Result<QList<Income>> earned = incomes.getByDateRange(span.start, span.end);
        if (earned.isSuccess()) args.incomes = earned.value();
    }

    // With a span of 1 to 10 March, days is 9, so a previous cycle starting 1 February is read up
    // to the end of 10 February. The cap matters for long spans: 1 to 31 March would reach 3 March
    // and run into the current cycle.
    if (request.previousCycle) {
        // As many calendar days past the previous cycle's first day as this span has.
        const qint64 days = span.start.toLocalTime().date().daysTo(span.end.toLocalTime().date());
        const QDateTime previousStart = request.previousCycle->start;
        const QDateTime previousEnd = std::min(
            calendar::endOfDay(previousStart.toLocalTime().date().addDays(days)), request.previousCycle->end);
        const Result<QList<Expense>> previous = expenses.getByDateRange(previousStart, previousEnd);
        if (previous.isSuccess()) {
            args.previousExpenses = ofCategories(previous.value(), request.previousCategoryFilter);
            args.previousRange = StatsDateRange{previousStart, previousEnd};
            args.previousLabel = previousEnd < request.previousCycle->end ? QStringLiteral("지난 주기 같은 기간")
                                                                           : QStringLiteral("지난 주기");
        }
    }

    // Starting one millisecond after span.end keeps an expense at that instant from counting both
    // as spent and as upcoming. When the span already reaches the cycle's end, laterExpenses stays
    // unset.
    if (span.end < request.cycle.end) {
        const Result<QList<Expense>> later = expenses.getByDateRange(span.end.addMSecs(1), request.cycle.end);
        if (later.isSuccess()) args.laterExpenses = ofCategories(later.value(), request.categoryFilter);
    }

    const CurrencyConfig& currency = formatter.config();
    if (currency.code() == QLatin1String("USD")) {
        args.locale = QStringLiteral("en");
        args.currencyUnit = QStringLiteral("$");
    } else if (currency.code() == QLatin1String("JPY")) {
        args.locale = QStringLiteral("ja");
        args.currencyUnit = QStringLiteral("円");
    } else {
        // Any currency other than USD and JPY ends up here.
        args.locale = QStringLiteral("ko");
        args.currencyUnit = QStringLiteral("원");
    }

    const QMap<QString, QString> names = request.categoryNames;
    const QString other = request.otherLabel;
    // The lambda captures copies, so nameOf stays valid wherever args is copied. An id without a
    // name gets the other label.
    args.nameOf = [names, other](const QString& categoryId) { return names.value(categoryId, other); };
    args.categoryBudgets = request.categoryBudgets;
    args.cycle = request.cycle;
    args.otherLabel = request.otherLabel;
    args.budgetAmount = request.budgetAmount;
    co_return buildAiReportPayload(args);
}

}  // namespace quillet
