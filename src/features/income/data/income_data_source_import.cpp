// The spreadsheet import's side of IncomeDataSource: chunked IN lists, one
// transaction per write, nothing pushed (the sync sends what is left).
#include "features/income/data/income_data_source.h"

#include "core/database/database.h"
#include "core/database/date_window_access.h"
#include "core/database/sql_placeholders.h"
#include "core/database/worker_connection.h"
#include "core/time/now_instant.h"
#include "data/expense_schema.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/clock/clock.h"

#include <QUuid>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kIncomeDataSourceImportTable = QStringLiteral("incomes");
const QStringList kIncomeImportColumns{QStringLiteral("id"),         QStringLiteral("amount"),
                                       QStringLiteral("category_id"), QStringLiteral("date"),
                                       QStringLiteral("source"),     QStringLiteral("memo"),
                                       QStringLiteral("is_fixed_income"), QStringLiteral("fixed_income_id"),
                                       QStringLiteral("created_at"), QStringLiteral("updated_at"),
                                       QStringLiteral("cloud_id"),   QStringLiteral("is_dirty")};

template <typename Each>
void forEachChunk(const QStringList& values, Each&& each) {
    for (int from = 0; from < values.size(); from += kSqlIdsPerStatement) {
        const QStringList chunk = values.mid(from, kSqlIdsPerStatement);
        each(QVariantList(chunk.cbegin(), chunk.cend()), sqlPlaceholders(int(chunk.size())));
    }
}

}  // namespace

QStringList IncomeDataSource::insertAll(const QList<Income>& incomes) {
    const std::shared_ptr<Database> db = openWithTable();
    const QString now = nowInstant().toIso8601();
    QStringList givenIds;
    for (const Income& income : incomes)
        if (!income.id.isEmpty()) givenIds << income.id;
    if (!givenIds.isEmpty()) ExpenseSchema::create(*db, ExpenseSchema::pendingDeletes());
    QStringList ids;
    ids.reserve(incomes.size());
    // The write lock first: on a worker's connection beside the window's, a
    // read before the first write would fail at once if that one wrote.
    db->transaction([&] {
        // Cloud deletes queued for ids that are stored again would delete them on the backend.
        forEachChunk(givenIds, [&](const QVariantList& chunk, const QString& marks) {
            db->execute(QStringLiteral("DELETE FROM pending_deletes WHERE cloud_table = 'sync_incomes' AND cloud_id IN (") +
                            marks + QLatin1Char(')'),
                        chunk);
        });
        // The columns and values of Income::toMap with the id, both times,
        // the cloud id and the dirty mark, bound straight from the
        // record's fields: one compiled insert serves them all.
        CachedStatement insert = db->insertStatement(kIncomeDataSourceImportTable, kIncomeImportColumns);
        const QVariant nowText(now);
        for (const Income& income : incomes) {
            const QString id = income.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : income.id;
            insert->bind(1, id)
                .bind(2, income.amount)
                .bind(3, nullable(income.categoryId))
                .bind(4, income.date)
                .bind(5, nullable(income.source))
                .bind(6, nullable(income.memo))
                .bind(7, income.isFixedIncome ? 1 : 0)
                .bind(8, nullable(income.fixedIncomeId))
                .bind(9, nowText)
                .bind(10, nowText)
                .bind(11, id)
                .bind(12, 1);
            insert->execute();
            insert->reset();
            ids.append(id);
        }
    }, Database::TransactionKind::Immediate);
    return ids;
}

QSet<QString> IncomeDataSource::getExistingIds(const QStringList& ids) {
    if (ids.isEmpty()) return {};
    const std::shared_ptr<Database> db = openWithTable();
    QSet<QString> existing;
    forEachChunk(ids, [&](const QVariantList& chunk, const QString& marks) {
        CachedStatement statement = db->cached(QStringLiteral("SELECT id FROM incomes WHERE id IN (") + marks + QLatin1Char(')'));
        statement->bindAll(chunk);
        while (statement->step()) existing.insert(statement->columnText(0));
    });
    return existing;
}

QList<IncomeImportDedupRow> IncomeDataSource::getContentRowsForImportDedup(qint64 startMs, const QStringList& sources,
                                                                          qint64 endMs, const std::function<bool(double)>& keepAmount) {
    if (sources.isEmpty()) return {};
    const std::shared_ptr<Database> db = openWithTable();
    QStringList distinct = sources;
    distinct.removeDuplicates();
    const QString access = DateWindowAccess::indexHint(*db, QStringLiteral("incomes"), startMs, endMs);
    QList<IncomeImportDedupRow> rows;
    forEachChunk(distinct, [&](const QVariantList& chunk, const QString& marks) {
        // The empty text stands for an income without a source.
        const bool withoutSource = chunk.contains(QVariant(QString()));
        const QString orNull = withoutSource ? QStringLiteral(" OR source IS NULL") : QString();
        CachedStatement statement = db->cached(QStringLiteral("SELECT id, date, amount, source, deleted_at FROM incomes") + access +
                                               QStringLiteral(" WHERE date >= ? AND date < ? AND (source IN (") +
                                               marks + QLatin1Char(')') + orNull + QLatin1Char(')'));
        statement->bindAll(QVariantList{startMs, endMs} + chunk);
        while (statement->step()) {
            IncomeImportDedupRow row;
            row.amount = statement->columnDouble(2);
            if (keepAmount && !keepAmount(row.amount)) continue;
            row.id = statement->columnText(0);
            row.date = statement->columnInt64(1);
            if (!statement->columnIsNull(3)) row.source = statement->columnText(3);
            row.deleted = !statement->columnIsNull(4);
            rows.append(row);
        }
    });
    return rows;
}

int IncomeDataSource::deleteAllByIdsForImportUndo(const QStringList& ids) {
    if (ids.isEmpty()) return 0;
    const std::shared_ptr<Database> db = openWithTable();
    const qint64 nowMs = Clock::current().nowMillisecondsSinceEpoch();
    ExpenseSchema::create(*db, ExpenseSchema::pendingDeletes());
    int total = 0;
    db->transaction([&] {
        forEachChunk(ids, [&](const QVariantList& chunk, const QString& marks) {
            // Every row: a dirty row may be on the backend all the same (a
            // push that landed but whose answer was lost), and a deletion of
            // a row the backend never got removes nothing. The id is the
            // cloud id; the chunk is queued in one statement.
            const QString rows = QStringLiteral("FROM incomes WHERE id IN (") + marks + QLatin1Char(')');
            SyncPushService::insertPendingDeletesOf(*db, QStringLiteral("sync_incomes"), QStringLiteral("id"), rows, chunk, nowMs);
            total += db->execute(QStringLiteral("DELETE ") + rows, chunk);
        });
    });
    return total;
}

QCoro::Task<void> IncomeDataSource::runOnWorker(std::function<void(IncomeDataSource&)> body) const {
    std::function<void(Database&)> onOwn = [&body](Database& own) {
        IncomeDataSource worker(ExpenseStoreContext::ofConnection(own));
        body(worker);
    };
    co_await WorkerConnection::run(_context.openDatabase(), onOwn, WorkerConnection::PageCache::standard);
}

}  // namespace quillet
