// The AI report payload on a ledger of 100,000 expenses over eight years and
// 10,000 incomes, with a 31-day cycle of 1,200 more expenses: the whole
// build of that cycle (its span, incomes, the comparable span of February
// and the rest of March) and of an eight-year custom period, each beside
// bare getByDateRange reads of the same ranges with a plain sum; and the
// pure build of the month from lists already read. `--expenses N` and
// `--incomes N` make a smaller ledger.
#include "core/currency/currency_formatter.h"
#include "core/time/calendar.h"
#include "features/ai_report/domain/ai_report_payload_builder.h"
#include "features/ai_report/domain/ai_report_payload_loader.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/income/data/income_repository_impl.h"
#include "features/stats/domain/period_ledger_summary.h"
#include "platform/clock/fake_clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include "await_blocking.h"
#include "bench_support.h"

#include <QTemporaryDir>

#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

namespace {

// Fills a temporary ledger, then times payloads built through the repositories, plain reads of the
// same ranges, and one payload built from lists already in memory. The month request is the base
// for the rest: the eight-year request is a changed copy of it, and the month's bare reads and
// ready lists take their ranges from it. Each timed piece adds to one checksum, printed at the end
// so that its work has a visible use. The ledger has to be complete before the first timing, or
// the two sides would not read the same rows.
BudgetCycle cycleOfDays(QDate first, QDate last) { return {first.startOfDay(), calendar::endOfDay(last), first.day(), false}; }

// The same ranges read the plainest way: the expenses and incomes of each, summed.
double bareReadsMicros(ExpenseRepositoryImpl& expenses, IncomeRepositoryImpl& incomes,
                       const std::vector<StatsDateRange>& expenseRanges, const StatsDateRange& incomeRange, qint64& checksum) {
    // The queries run inside the timed body, so their cost is part of the figure. Expenses may
    // come from several ranges, incomes from one only.
    return microsPerRun(5, [&] {
        double sum = 0;
        for (const StatsDateRange& range : expenseRanges) {
            const Result<QList<Expense>> read = expenses.getByDateRange(range.start, range.end);
            for (const Expense& expense : read.value()) sum += expense.amount;
        }
        const Result<QList<Income>> earned = incomes.getByDateRange(incomeRange.start, incomeRange.end);
        for (const Income& income : earned.value()) sum += income.amount;
        // Passing the sum out to the caller keeps the loops from being dropped as unused work; the
        // fraction is cut off.
        checksum += qint64(sum);
    });
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenseCount = intOption(argc, argv, "--expenses", 100000);
    const int incomeCount = intOption(argc, argv, "--incomes", 10000);

    QTemporaryDir dir;
    // Set before the database is opened, so that the ledger lands in the temporary folder.
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    // Noon on 20 March lies inside the March cycle, which splits it into a span so far and a rest.
    FakeClock clock{QDateTime(QDate(2025, 3, 20), QTime(12, 0))};
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime ledgerEnd = QDate(2025, 3, 31).startOfDay();
    insertSpreadExpenses(*db, expenseCount, ledgerEnd.addYears(-8), ledgerEnd);
    insertSpreadIncomes(*db, incomeCount, ledgerEnd.addYears(-8), ledgerEnd);
    insertSpreadExpenses(*db, 1200, QDate(2025, 3, 1).startOfDay(), ledgerEnd);
    // Qt's messages are dropped from here on, so that writing them costs the timed parts nothing;
    // printf is not affected.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    std::printf("%d expenses and %d incomes over 8 years, 1,200 more in March 2025\n\n", expenseCount, incomeCount);

    ExpenseRepositoryImpl expenses;
    IncomeRepositoryImpl incomes;
    const CurrencyFormatter formatter(std::make_shared<const KrwConfig>());
    qint64 checksum = 0;

    AiReportRequest month;
    month.cycle = cycleOfDays({2025, 3, 1}, {2025, 3, 31});
    month.previousCycle = cycleOfDays({2025, 2, 1}, {2025, 2, 28});
    month.budgetAmount = 3000000;
    month.categoryNames = {{"food", "식비"}, {"cafe", "카페"}};
    month.scope = QStringLiteral("personal");
    month.otherLabel = QStringLiteral("기타");
    // Copied once the month is filled in, so budget, names and label carry over; only the cycle,
    // the previous cycle and the scope change.
    AiReportRequest eightYears = month;
    eightYears.cycle = cycleOfDays(ledgerEnd.addYears(-8).date(), {2025, 3, 31});
    eightYears.previousCycle.reset();
    eightYears.scope = QStringLiteral("custom:bench");

    const auto build = [&](const AiReportRequest& request) {
        // awaitBlocking turns the event loop until the task has its result, so the time covers the
        // whole asynchronous build.
        return microsPerRun(3, [&] {
            checksum += awaitBlocking(buildAiReportPayloadFor(formatter, expenses, incomes, request)).recordCount;
        });
    };
    const double monthBuild = build(month);
    const StatsDateRange monthSpan = resolveLedgerRangeForCycle(month.cycle, clock.now());
    // 1 to 20 March is twenty days, so the February range stops at the end of the 20th. The last
    // range starts one millisecond after the span's end, so the two share no instant.
    const double monthBare = bareReadsMicros(
        expenses, incomes,
        {monthSpan, {month.previousCycle->start, calendar::endOfDay(QDate(2025, 2, 20))},
         {monthSpan.end.addMSecs(1), month.cycle.end}},
        monthSpan, checksum);
    const double longBuild = build(eightYears);
    const StatsDateRange longSpan = resolveLedgerRangeForCycle(eightYears.cycle, clock.now());
    // Two expense ranges are enough here, as this request has no previous cycle to compare with.
    const double longBare =
        bareReadsMicros(expenses, incomes, {longSpan, {longSpan.end.addMSecs(1), eightYears.cycle.end}}, longSpan, checksum);

    // The pure part alone, from the lists the reads gave.
    AiReportPayloadArgs args;
    // Gives the id back as the name, so no lookup weighs on the pure build.
    args.nameOf = [](const QString& id) { return id; };
    args.currencyUnit = QStringLiteral("원");
    args.cycle = month.cycle;
    args.otherLabel = month.otherLabel;
    // This read and those below happen before the timed lambda, which then touches no database.
    args.expenses = expenses.getByDateRange(monthSpan.start, monthSpan.end).value();
    args.incomes = incomes.getByDateRange(monthSpan.start, monthSpan.end).value();
    args.locale = QStringLiteral("ko");
    args.budgetAmount = month.budgetAmount;
    args.now = clock.now();
    args.previousExpenses = expenses.getByDateRange(month.previousCycle->start, calendar::endOfDay(QDate(2025, 2, 20))).value();
    args.previousLabel = QStringLiteral("지난 주기 같은 기간");
    args.previousRange = StatsDateRange{month.previousCycle->start, calendar::endOfDay(QDate(2025, 2, 20))};
    args.laterExpenses = expenses.getByDateRange(monthSpan.end.addMSecs(1), month.cycle.end).value();
    const double pure = microsPerRun(20, [&] { checksum += buildAiReportPayload(args).json.size(); });

    std::printf("month: whole build %10.1f us, bare reads %10.1f us\n", monthBuild, monthBare);
    std::printf("eight years: whole build %10.1f us, bare reads %10.1f us\n", longBuild, longBare);
    std::printf("month: pure build %10.1f us (%lld expenses)\n", pure, static_cast<long long>(args.expenses.size()));
    std::printf("(checksum %lld)\n\n", static_cast<long long>(checksum));
    // Build time over read time: 3,000 us against 2,000 us gives 1.5, within the goal of 2.
    ratios().add("month build / bare reads (goal <= 2)", monthBuild, monthBare);
    ratios().add("eight-year build / bare reads (goal <= 2)", longBuild, longBare);
    // The second value is 16 ms in microseconds, so a build of 4,000 us gives 0.25.
    ratios().add("month pure build / 16 ms (goal < 1)", pure, 16000.0);
    ratios().print();
    return 0;
}
