// The diagnostics that travel with a feedback message, collected over a
// ledger of 100,000 expenses, 200 period-settings rows and 50 custom budgets,
// beside bare SQL reads of the same rows in this program, with the ratio.
// Goal: at most 2x the bare reads, and far under the 2-second limit.
// `--expenses N` makes a smaller ledger.
#include "await_blocking.h"
#include "bench_support.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "features/budget/data/budget_period_settings_data_source.h"
#include "features/budget/data/custom_budget_data_source.h"
#include "features/feedback/data/feedback_diagnostics.h"
#include "platform/clock/clock.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

using namespace quillet;

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();  // as the application does at start
    QCoreApplication app(argc, argv);
    const int expenses = bench::intOption(argc, argv, "--expenses", 100000);

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = bench::openBlocking();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    const QDateTime now = Clock::current().now();
    bench::insertSpreadExpenses(*db, expenses, now.addDays(-1500), now);
    db->insert(QStringLiteral("budgets"), Row{{"monthly_budget", 1200000}, {"start_day", 25}, {"created_at", "2024-01-05T10:00:00.000"},
                                              {"updated_at", "2024-01-05T10:00:00.000"}});
    BudgetPeriodSettingsDataSource settings;
    for (int i = 0; i < 200; ++i) {
        BudgetPeriodSettingsEntity row;
        row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        row.rolloverEnabled = i % 2;
        row.dailySeedAmount = i % 3 ? std::optional<qint64>(20000 + i) : std::nullopt;
        row.includedCategoryIds = QStringList{QStringLiteral("food"), QStringLiteral("cafe")};
        row.effectiveFrom = now.addDays(-1400 + i * 7);
        row.createdAt = row.effectiveFrom;
        settings.insert(row);
    }
    CustomBudgetDataSource customBudgets;
    for (int i = 0; i < 50; ++i) {
        CustomBudgetEntity budget;
        budget.id = QStringLiteral("bench-%1").arg(i);
        budget.name = budget.id;
        budget.amount = 50000 + i;
        budget.categoryIds = {QStringLiteral("food")};
        budget.startDate = now.addDays(-i * 10);
        customBudgets.insert(budget);
    }
    std::printf("%d expenses, 200 period-settings rows, 50 custom budgets\n\n", expenses);

    // The plain way: the three tables the blocks read, every column by type.
    Statement budgetRead = db->prepare(QStringLiteral("SELECT * FROM budgets ORDER BY id DESC LIMIT 1"));
    Statement settingsRead = db->prepare(QStringLiteral("SELECT * FROM budget_period_settings WHERE deleted_at IS NULL"));
    Statement customRead = db->prepare(QStringLiteral("SELECT * FROM custom_budgets WHERE deleted_at IS NULL"));
    const auto bareReads = [&] {
        qint64 sum = 0;
        for (Statement* statement : {&budgetRead, &settingsRead, &customRead}) {
            sum += bench::readAllColumns(*statement);
            statement->reset();
        }
        return sum;
    };

    const double collect = bench::microsPerRun(20, [] { (void)bench::awaitBlocking(FeedbackDiagnostics::collect()); });
    const double bare = bench::microsPerRun(20, [&] { (void)bareReads(); });
    std::printf("%-40s %10.1f us\n%-40s %10.1f us\n", "feedback diagnostics", collect, "bare reads of the same rows", bare);
    std::printf("ratio %.2fx (goal <= 2x); limit %d ms, used %.2f%%\n", collect / bare, FeedbackDiagnostics::kTimeLimitMs,
                collect / 10.0 / FeedbackDiagnostics::kTimeLimitMs);
    return 0;
}
