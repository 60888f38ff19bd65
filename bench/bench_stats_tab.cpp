// The statistics tab on 100,000 expenses and 10,000 incomes: from one saved
// expense (the row and the data-version bump a save makes) until the
// monthly expense body has its category panel again, the same for the
// monthly income body until its tiles show the new total, and one step back
// a month until the expense body is settled, each against bare reads of the
// same figures. The statements each path runs are counted. `--expenses N`
// makes a smaller ledger.
#include "core/shell/shell_providers.h"
#include "features/stats/presentation/desktop/desktop_income_stats_content.h"
#include "features/stats/presentation/desktop/desktop_income_stats_layout.h"
#include "features/stats/presentation/desktop/desktop_personal_stats_content.h"
#include "features/stats/presentation/desktop/desktop_stats_wrapper.h"
#include "features/stats/presentation/widgets/desktop_category_analysis_panel.h"
#include "features/stats/presentation/widgets/desktop_kpi_tile.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"
#include "platform/prefs/preferences.h"
#include "services/category_service.h"

#include "await_blocking.h"
#include "bench_support.h"
#include "statement_counter.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillet;
using namespace quillet::bench;

namespace {

void untilTrue(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int expenseCount = intOption(argc, argv, "--expenses", 100000);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = openBlocking();
    const QDateTime now = Clock::current().now();
    insertSpreadExpenses(*db, expenseCount, now.addYears(-8), now);
    insertSpreadIncomes(*db, 10000, now.addYears(-8), now);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    awaitBlocking(CategoryService::getInstance());
    std::printf("%d expenses and 10000 incomes over 8 years\n\n", expenseCount);

    ProviderContainer container{std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(dir.path() + QStringLiteral("/preferences.json")))}};
    DesktopStatsWrapper page(container);
    page.resize(1280, 860);
    page.show();
    auto counter = std::make_unique<StatementCounter>(*db);
    const QDate today = now.date();
    const qint64 from = QDate(today.year(), today.month(), 1).startOfDay().toMSecsSinceEpoch();
    const qint64 until = today.addDays(1).startOfDay().toMSecsSinceEpoch();
    qint64 checksum = 0;

    auto expensePanel = [&] { return static_cast<DesktopPersonalStatsContent*>(page.body())->categoryPanel(); };
    untilTrue([&] { return expensePanel()->body() != nullptr; });
    auto save = [&] {
        db->insert(QStringLiteral("expenses"), Row{{"store", QStringLiteral("Store")}, {"amount", 1200.0}, {"categoryId", QStringLiteral("food")},
                                                   {"date", now.toMSecsSinceEpoch()}, {"is_excluded_from_budget", 0}});
        container.setState(expenseDataVersionProvider, container.read(expenseDataVersionProvider) + 1);
    };

    // One save until the monthly expense body is settled.
    counter->restart();
    const double expenseSave = microsPerRun(5, [&] {
        const int starts = expensePanel()->reviewStarts();
        save();
        untilTrue([&] { return expensePanel()->reviewStarts() > starts && expensePanel()->body() != nullptr; });
    });
    const int expenseStatements = counter->statements() / 5;
    Statement categorySums = db->prepare(
        QStringLiteral("SELECT categoryId, SUM(CAST(amount + (CASE WHEN amount < 0 THEN -0.5 ELSE 0.5 END) AS INTEGER)) "
                       "FROM expenses WHERE deleted_at IS NULL AND is_excluded_from_budget = 0 AND date >= ? AND date < ? "
                       "GROUP BY categoryId"));
    const double expenseBare = microsPerRun(5, [&] {
        categorySums.bindAll({from, until});
        checksum += readAllColumns(categorySums);
        categorySums.reset();
    });

    // One step back a month until the expense body is settled.
    counter->restart();
    const double stepBack = microsPerRun(5, [&] {
        const int starts = expensePanel()->reviewStarts();
        page.navigatePeriod(false);
        untilTrue([&] { return expensePanel()->reviewStarts() > starts && expensePanel()->body() != nullptr; });
    });
    const int stepStatements = counter->statements() / 5;
    const double stepBare = expenseBare;
    page.resetToCurrentPeriod();

    // One save until the monthly income body shows the new total.
    page.changeEntryType(true);
    auto incomeTiles = [&] { return static_cast<DesktopIncomeStatsContent*>(page.body())->layoutView(); };
    untilTrue([&] { return !incomeTiles()->isLoading() && !incomeTiles()->tiles().isEmpty(); });
    Statement incomeRows = db->prepare(QStringLiteral("SELECT amount, category_id FROM incomes WHERE date >= ? AND date < ?"));
    const qint64 previousFrom = QDate(today.year(), today.month(), 1).addMonths(-1).startOfDay().toMSecsSinceEpoch();
    counter->restart();
    int incomeIds = 0;
    const double incomeSave = microsPerRun(5, [&] {
        const QString before = incomeTiles()->tiles().first()->value()->text();
        db->insert(QStringLiteral("incomes"), Row{{"id", QStringLiteral("bench-%1").arg(++incomeIds)}, {"amount", 1000.0},
                                                  {"category_id", QStringLiteral("salary")}, {"date", now.toMSecsSinceEpoch()}});
        container.setState(expenseDataVersionProvider, container.read(expenseDataVersionProvider) + 1);
        untilTrue([&] {
            return !incomeTiles()->isLoading() && !incomeTiles()->tiles().isEmpty() &&
                   incomeTiles()->tiles().first()->value()->text() != before;
        });
    });
    const int incomeStatements = counter->statements() / 5;
    const double incomeBare = microsPerRun(5, [&] {
        incomeRows.bindAll({from, until});
        checksum += readAllColumns(incomeRows);
        incomeRows.reset();
        incomeRows.bindAll({previousFrom, from});
        checksum += readAllColumns(incomeRows);
        incomeRows.reset();
    });
    counter.reset();

    std::printf("save -> monthly expense tab  %10.1f us (%d statements), bare category sums %10.1f us\n", expenseSave,
                expenseStatements, expenseBare);
    std::printf("save -> monthly income tab   %10.1f us (%d statements), bare income rows   %10.1f us\n", incomeSave,
                incomeStatements, incomeBare);
    std::printf("one month back               %10.1f us (%d statements), bare category sums %10.1f us\n", stepBack,
                stepStatements, stepBare);
    std::printf("(checksum %lld)\n\n", static_cast<long long>(checksum));
    ratios().add("save until the monthly expense tab is settled / bare figures (goal <= 2)", expenseSave, expenseBare);
    ratios().add("save until the monthly income tab is settled / bare figures (goal <= 2)", incomeSave, incomeBare);
    ratios().add("one month back until settled / bare figures (goal <= 2)", stepBack, stepBare);
    ratios().print();
    return 0;
}
