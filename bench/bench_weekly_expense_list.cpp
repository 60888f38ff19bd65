// The weekly expense list that the application keeps loaded (and reloads
// after every save while the home is shown), on a ledger of 100,000
// expenses over twenty years with monthly cycles from the 25th: one load,
// beside a bare SQL read, summed per day, of the rows the week depends on
// (from the start of its first day's cycle to its end). Both run in this
// program and the ratio is printed. `--expenses N` makes a smaller ledger.
#include "features/budget/data/budget_repository_impl.h"
#include "features/expense/data/expense_repository_impl.h"
#include "features/expense/presentation/expense_list_view_model.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include "bench_support.h"

#include <QHash>
#include <QTemporaryDir>

#include <cstdio>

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

    // The plainest week: the rows from its first day's cycle start, read by
    // type and summed per local day.
    const QDate from = budgetRepository->getCycleAt(week.startOfDay()).value().start.date();
    Statement bare = db->prepare(QStringLiteral(
        "SELECT amount, date FROM expenses WHERE deleted_at IS NULL AND date >= ? AND date < ?"));
    qint64 checksum = 0;
    const double plain = microsPerRun(20, [&] {
        QHash<QDate, double> perDay;
        bare.bindAll({from.startOfDay().toMSecsSinceEpoch(), week.addDays(7).startOfDay().toMSecsSinceEpoch()});
        while (bare.step()) perDay[QDateTime::fromMSecsSinceEpoch(bare.columnInt64(1)).date()] += bare.columnDouble(0);
        bare.reset();
        checksum += perDay.size();
    });

    std::printf("%d expenses over 20 years; %d days shown, bare checksum %lld\n\n", expenses, days,
                static_cast<long long>(checksum));
    reportRatio("weekly list load", load, "bare read from the cycle start", plain, 3.0);
    ratios().print();
    return 0;
}
