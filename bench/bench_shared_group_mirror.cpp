// Hiding and purging one shared group's mirror rows in a file that holds a
// second group of the same size (100,000 expenses, 10,000 incomes and 20,000
// attachment rows each), beside the bare UPDATE / DELETE ... WHERE group_id = ?
// statements over the same tables in one transaction. Each run starts from a
// copy of the same file; only the operation is timed. Goal: within 1.5x.
// `--expenses N` makes a smaller file.
#include "await_blocking.h"
#include "bench_support.h"
#include "data/shared_ledger_schema.h"
#include "features/shared_ledger/data/shared_ledger_local_data_source.h"
#include "platform/clock/local_time_zone_file.h"
#include "platform/paths/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace quillet;

namespace {

const QString kGroupA = QStringLiteral("group-a");
const QString kGroupB = QStringLiteral("group-b");
const QString kStampOfBench = QStringLiteral("2025-03-10T09:00:00.000");

// Fills one group in a single transaction. Cloud ids begin with the group's id, so the two groups
// never share one. Attachment i points at expense i, so attachments must not outnumber expenses if
// each is to have its expense.
void fillGroup(Database& db, const QString& group, int expenses, int incomes, int attachments) {
    db.transaction([&] {
        Statement expense = db.prepare(QStringLiteral(
            "INSERT INTO shared_expenses (group_id, shared_category_id, created_by_user_id, store, amount, date, cloud_id) "
            "VALUES (?, 'food', 'u1', 'Store', ?, ?, ?)"));
        for (int i = 0; i < expenses; ++i) {
            // Widening i before the multiplication matters: as a 32-bit int, i * 60000 would
            // overflow from row 35,792 on, well within 100,000 rows.
            expense.bindAll({group, 1000.0 + i % 5000, qint64(1577836800000) + qint64(i) * 60000,
                             QString(group + QStringLiteral("-e%1").arg(i))});
            expense.step();
            expense.reset();
        }
        Statement income = db.prepare(QStringLiteral(
            "INSERT INTO shared_incomes (group_id, created_by_user_id, amount, date, cloud_id) VALUES (?, 'u1', ?, ?, ?)"));
        for (int i = 0; i < incomes; ++i) {
            income.bindAll({group, 50000.0 + i, qint64(1577836800000) + qint64(i) * 600000,
                            QString(group + QStringLiteral("-i%1").arg(i))});
            income.step();
            income.reset();
        }
        Statement attachment = db.prepare(QStringLiteral(
            "INSERT INTO shared_expense_attachments (cloud_id, group_id, expense_cloud_id) VALUES (?, ?, ?)"));
        for (int i = 0; i < attachments; ++i) {
            attachment.bindAll({QString(group + QStringLiteral("-a%1").arg(i)), group, QString(group + QStringLiteral("-e%1").arg(i))});
            attachment.step();
            attachment.reset();
        }
        // The group row and its one member, u1, complete the picture: markGroupLeft is called for
        // this member, and the purge deletes both rows.
        db.execute(QStringLiteral("INSERT INTO shared_groups (id, name, owner_user_id) VALUES (?, ?, 'u1')"), {group, group});
        db.execute(QStringLiteral("INSERT INTO shared_members (group_id, user_id) VALUES (?, 'u1')"), {group});
    });
}

// Opens a fresh copy of the template, then times the work on it.
double timedOnCopy(const QString& templatePath, const QString& livePath,
                   const std::function<void(Database&)>& work) {
    // The order matters. Connections are let go before the file under them is replaced, and the
    // old file is removed because QFile::copy refuses to overwrite an existing one. The copying
    // and the opening stay outside the timed part.
    bench::forgetConnections();
    QFile::remove(livePath);
    QFile::copy(templatePath, livePath);
    const std::shared_ptr<Database> db = bench::openBlocking();
    return bench::microsOfOnce([&] { work(*db); });
}

// Keeps the fastest run, as other activity on the machine can only add time. The start value is
// larger than any real measurement, and zero rounds would return it unchanged.
double bestOf(int rounds, const std::function<double()>& run) {
    double best = 1e18;
    for (int i = 0; i < rounds; ++i) best = std::min(best, run());
    return best;
}

}  // namespace

// Builds the two groups once, keeps that file as a template, and then measures hiding and purging,
// each beside its bare statements. Both operations change the rows they work on, so no run may
// reuse the file of the one before.
int main(int argc, char** argv) {
    pinLocalTimeZoneFile();
    QCoreApplication app(argc, argv);
    const int expenses = bench::intOption(argc, argv, "--expenses", 100000);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir dir;
    AppPaths::setApplicationSupportFolderOverride(dir.path());
    const std::shared_ptr<Database> db = bench::openBlocking();
    // Taken from the open database, so each copy lands on the path that openBlocking opens again.
    const QString livePath = db->path();
    for (const QString& group : {kGroupA, kGroupB}) fillGroup(*db, group, expenses, expenses / 10, expenses / 5);
    // SQLite stores these statistics in the database file, so they are gathered before the
    // template is made and each copy brings them along for both sides.
    db->exec(QStringLiteral("ANALYZE"));
    bench::forgetConnections();
    const QString templatePath = dir.filePath(QStringLiteral("template.db"));
    QFile::copy(livePath, templatePath);
    std::printf("two groups of %d expenses, %d incomes, %d attachments\n\n", expenses, expenses / 10, expenses / 5);

    SharedLedgerLocalDataSource source(ExpenseDatabase::instance());
    // The database handed to the lambda goes unused, because source was built on
    // ExpenseDatabase::instance() and reaches the file through that.
    const double hide = bestOf(3, [&] {
        return timedOnCopy(templatePath, livePath,
                           [&](Database&) { bench::awaitBlocking(source.markGroupLeft(kGroupA, QStringLiteral("u1"))); });
    });
    const double bareHide = bestOf(3, [&] {
        return timedOnCopy(templatePath, livePath, [&](Database& bare) {
            // One transaction means one commit. Without it each statement would commit by itself,
            // and the bare side would mostly measure the syncing of the disk.
            bare.transaction([&] {
                bare.execute(QStringLiteral("UPDATE shared_members SET status = 'left', deleted_at = ?, updated_at = ? "
                                            "WHERE group_id = ? AND user_id = 'u1'"),
                             {kStampOfBench, kStampOfBench, kGroupA});
                // Table names cannot be bound as parameters, so they are joined into the text
                // while the values stay bound. The deleted_at condition lets rows that were hidden
                // earlier keep their first stamp.
                for (const QString& table : SharedLedgerSchema::groupScopedTables())
                    bare.execute(QStringLiteral("UPDATE ") + table +
                                     QStringLiteral(" SET deleted_at = ?, updated_at = ?, is_dirty = 0, "
                                                    "source_device = 'desktop' WHERE group_id = ? AND deleted_at IS NULL"),
                                 {kStampOfBench, kStampOfBench, kGroupA});
                // The sync state and the pending deletes are removed outright even when the group
                // is only hidden; they get no deleted_at stamp.
                bare.execute(QStringLiteral("DELETE FROM shared_sync_meta WHERE group_id = ?"), {kGroupA});
                bare.execute(QStringLiteral("DELETE FROM shared_pending_deletes WHERE group_id = ?"), {kGroupA});
            });
        });
    });
    bench::reportRatio("markGroupLeft (hide one group)", hide, "bare UPDATEs in one transaction", bareHide, 1.5);

    // Starts from the template again, so it deletes rows that are still live and not the ones
    // hidden by the measurement above.
    const double purge = bestOf(3, [&] {
        return timedOnCopy(templatePath, livePath, [&](Database&) { bench::awaitBlocking(source.purgeGroup(kGroupA)); });
    });
    const double barePurge = bestOf(3, [&] {
        return timedOnCopy(templatePath, livePath, [&](Database& bare) {
            bare.transaction([&] {
                // A copy of the list, so the three further tables can be added for the purge. They
                // are not among the tables the hide loop stamps, which handles them with
                // statements of their own.
                QStringList tables = SharedLedgerSchema::groupScopedTables();
                tables << QStringLiteral("shared_sync_meta") << QStringLiteral("shared_pending_deletes")
                       << QStringLiteral("shared_members");
                for (const QString& table : tables)
                    bare.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE group_id = ?"), {kGroupA});
                // Stands outside the loop because this table holds the group's id in the column
                // id, not group_id.
                bare.execute(QStringLiteral("DELETE FROM shared_groups WHERE id = ?"), {kGroupA});
            });
        });
    });
    bench::reportRatio("purgeGroup (one group)", purge, "bare DELETEs in one transaction", barePurge, 1.5);
    bench::forgetConnections();
    bench::ratios().print();
    return 0;
}
