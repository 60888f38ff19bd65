// The schema step that runs at every start, on a current file holding a
// heavy user's ledger and two shared groups: the open with the schema step
// (as the application opens the database) beside the same open without it,
// paired run by run. The shared-ledger part of the step is also timed alone.
// Goal: the open with the step within 1.1x of the open without it.
// `--expenses N` makes a smaller file.
#include "bench_support.h"
#include "core/database/app_database_config.h"
#include "data/shared_ledger_schema.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

using namespace quillet;

int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QCoreApplication app(argc, argv);
    const int expenses = bench::intOption(argc, argv, "--expenses", 100000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    {
        const std::shared_ptr<Database> db = bench::openBlocking();
        bench::insertSpreadExpenses(*db, expenses, QDateTime(QDate(2020, 1, 1), QTime(9, 0)),
                                    QDateTime(QDate(2025, 3, 31), QTime(9, 0)));
        db->transaction([&] {
            for (const QString& group : {QStringLiteral("group-a"), QStringLiteral("group-b")}) {
                db->execute(QStringLiteral("INSERT INTO shared_groups (id, name, owner_user_id) VALUES (?, ?, 'u1')"),
                            {group, group});
                for (int i = 0; i < expenses / 10; ++i)
                    db->execute(QStringLiteral("INSERT INTO shared_expenses (group_id, shared_category_id, "
                                               "created_by_user_id, store, amount, date, cloud_id) "
                                               "VALUES (?, 'food', 'u1', 'Store', 1000, ?, ?)"),
                                {group, qint64(i) * 60000, QString(group + QStringLiteral("-%1").arg(i))});
            }
        });
    }
    bench::forgetConnections();

    std::vector<double> withStep;
    std::vector<double> withoutStep;
    for (int round = 0; round < 30; ++round) {
        withStep.push_back(bench::microsOfOnce([] { (void)bench::openBlocking(); }));
        bench::forgetConnections();
        withoutStep.push_back(bench::microsOfOnce([] { (void)AppDatabaseConfig::openLocalDatabase(&ExpenseDatabase::createDatabase); }));
        bench::forgetConnections();
    }
    const double ours = bench::median(withStep);
    const double bare = bench::median(withoutStep);
    bench::reportRatio("open with the schema step", ours, "same open without it", bare, 1.1);

    const std::shared_ptr<Database> db = bench::openBlocking();
    const double mirror = bench::microsPerRun(200, [&] { SharedLedgerSchema::ensureLocalTables(*db); });
    std::printf("shared-ledger tables on a current file: %.1f us a run\n\n", mirror);
    bench::forgetConnections();
    bench::ratios().print();
    return 0;
}
