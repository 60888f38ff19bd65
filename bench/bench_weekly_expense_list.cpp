// The weekly expense list that the application keeps loaded (and reloads
// after every save while the home is shown), on a ledger of 100,000
// expenses over twenty years with monthly cycles from the 25th: one load,
// beside a bare read of what the week shows, each part by one plain query
// into typed values: the week's rows whole (every column by type, newest
// first), the days before it from the start of its first day's cycle summed
// per day, the cycles over the week with their budgets and the settings rows.
// Both run in this program and the ratio is printed, with the ratio to the
// earlier bare (the amounts and dates from the cycle start to the week's
// end) for comparison with earlier runs. `--expenses N` makes a smaller
// ledger.
#include "features/budget/data/budget_repository_impl.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/data/expense_row_reader.h"
#include "features/expense/presentation/expense_list_view_model.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include "bare_budget_figures.h"
#include "bench_support.h"

#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

using namespace quillet;
using namespace quillet::bench;

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenses = intOption(argc, argv, "--expenses", 100000);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime now = Clock::current().now();
    const QDateTime first = now.addYears(-20);
    insertSpreadExpenses(*db, expenses, first, now);
    db->execute(QStringLiteral("INSERT INTO budgets (monthly_budget, start_day, created_at) VALUES (3000000, 25, ?)"),
                {first.toString(Qt::ISODateWithMs)});
    settleWriteAheadLog(*db);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    auto expenseRepository = std::make_shared<ExpenseRepositoryImpl>();
    auto budgetRepository = std::make_shared<BudgetRepositoryImpl>([first] { return std::optional<QDateTime>(first); });
    const QDate today = now.date();
    const QDate week = today.addDays(-(today.dayOfWeek() % 7));

    int days = 0;
    const double load = microsPerRun(3, [&] {
        ExpenseListViewModel list(expenseRepository, budgetRepository, week.startOfDay(),
                                  [] { return []() -> QCoro::Task<QList<Category>> { co_return QList<Category>{}; }(); });
        while (std::holds_alternative<ExpenseListLoading>(list.state())) QCoreApplication::processEvents();
        if (const auto* loaded = std::get_if<ExpenseListLoaded>(&list.state())) days = int(loaded->expenseGroups.size());
    });

    // The plainest week: its rows whole, read by type into rows of values
    // and sorted newest first; the days before it from its first day's
    // cycle start summed per day; its cycles, their budgets and the settings.
    BareBudgetFigures figures(*db);
    Statement weekRows = db->prepare(QStringLiteral("SELECT ") + ExpenseRowReader::selectList() +
                                     QStringLiteral(" FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ?"));
    struct BareRecord {
        std::array<qint64, 25> numbers{};
        std::array<QString, 25> texts;
    };
    const qint64 weekStartMs = week.startOfDay().toMSecsSinceEpoch();
    const qint64 weekEndMs = week.addDays(7).startOfDay().toMSecsSinceEpoch();
    const int dateColumn = int(ExpenseRowReader::selectList().split(QStringLiteral(", ")).indexOf(QStringLiteral("date")));
    qint64 checksum = 0;
    const double plain = microsPerRun(20, [&] {
        const auto cycles = figures.cyclesWithBudgets(week.startOfDay(), week.addDays(7).startOfDay().addMSecs(-1), now);
        const auto settings = figures.settingsRows();
        const auto before = figures.daySums(cycles.front().first.start.toMSecsSinceEpoch(), weekStartMs);
        std::vector<BareRecord> rows;
        weekRows.bindAll({weekStartMs, weekEndMs});
        while (weekRows.step()) {
            BareRecord& row = rows.emplace_back();
            for (int column = 0; column < weekRows.columnCount(); ++column) {
                switch (weekRows.columnType(column)) {
                    case Statement::ColumnType::Integer: row.numbers[column] = weekRows.columnInt64(column); break;
                    case Statement::ColumnType::Real: row.numbers[column] = qint64(weekRows.columnDouble(column)); break;
                    case Statement::ColumnType::Text: row.texts[column] = weekRows.columnText(column); break;
                    default: break;
                }
            }
        }
        weekRows.reset();
        std::sort(rows.begin(), rows.end(),
                  [dateColumn](const BareRecord& a, const BareRecord& b) { return a.numbers[dateColumn] > b.numbers[dateColumn]; });
        checksum += before.size() + qint64(rows.size()) + qint64(settings.size()) + qint64(cycles.size());
    });

    // The earlier bare: the amounts and dates from the cycle start to the
    // week's end, summed per day.
    const QDate from = budgetRepository->getCycleAt(week.startOfDay()).value().start.date();
    Statement bare = db->prepare(QStringLiteral(
        "SELECT amount, date FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ?"));
    const double amountsOnly = microsPerRun(20, [&] {
        QHash<QDate, double> perDay;
        bare.bindAll({from.startOfDay().toMSecsSinceEpoch(), weekEndMs});
        while (bare.step()) perDay[QDateTime::fromMSecsSinceEpoch(bare.columnInt64(1)).date()] += bare.columnDouble(0);
        bare.reset();
        checksum += perDay.size();
    });

    std::printf("%d expenses over 20 years; %d days shown, bare checksum %lld\n\n", expenses, days,
                static_cast<long long>(checksum));
    reportRatio("weekly list load", load, "bare week figures", plain, 3.0);
    std::printf("against the amounts from the cycle start alone (%.1f us): %.2fx\n\n", amountsOnly, load / amountsOnly);
    ratios().print();
    return 0;
}
