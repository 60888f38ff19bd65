#include "features/income/data/income_data_source.h"

#include "core/database/database.h"
#include "core/database/sql_like.h"
#include "core/database/sql_placeholders.h"
#include "core/time/calendar.h"
#include "core/time/now_instant.h"
#include "data/expense_schema.h"
#include "data/row_push_target.h"
#include "features/income/data/income_row_reader.h"
#include "features/sync/data/sync_push_service.h"

#include <QUuid>

namespace quillet {

namespace {

const QString kIncomeDataSourceTable = QStringLiteral("incomes");
const QString kCloudTable = QStringLiteral("sync_incomes");
const auto kNewestFirst = QStringLiteral(" ORDER BY date DESC, id DESC");

}  // namespace

void IncomeDataSource::ensureTable(Database& database) {
    // The indexes come with a missing table only: the check runs on every call.
    if (!database.tableExists(kIncomeDataSourceTable)) ExpenseSchema::create(database, ExpenseSchema::incomes());
}

std::shared_ptr<Database> IncomeDataSource::openWithTable() const {
    std::shared_ptr<Database> db = _context.openDatabase();
    ensureTable(*db);
    return db;
}

QString IncomeDataSource::insert(const Income& income) {
    const std::shared_ptr<Database> db = openWithTable();
    Row row = income.toMap();
    const QString id = income.id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : income.id;
    const QString now = nowInstant().toIso8601();
    row.set(QStringLiteral("id"), id);
    row.set(QStringLiteral("created_at"), now);
    row.set(QStringLiteral("updated_at"), now);
    row.set(QStringLiteral("cloud_id"), id);
    row.set(QStringLiteral("is_dirty"), 1);
    db->insert(kIncomeDataSourceTable, row);
    if (RowPushTarget* target = _context.push()) target->pushRow(kIncomeDataSourceTable, row);
    return id;
}

int IncomeDataSource::update(const Income& income) {
    const std::shared_ptr<Database> db = openWithTable();
    Row row = income.toMap();
    // The stored creation time stays.
    row.remove(QStringLiteral("created_at"));
    row.set(QStringLiteral("updated_at"), nowInstant().toIso8601());
    row.set(QStringLiteral("is_dirty"), 1);
    const int changed = db->update(kIncomeDataSourceTable, row, QStringLiteral("id = ? AND deleted_at IS NULL"), {income.id});
    if (changed == 0) return 0;
    const std::optional<Row> stored = db->queryFirst(QStringLiteral("SELECT * FROM incomes WHERE id = ? LIMIT 1"), {income.id});
    if (RowPushTarget* target = _context.push(); target && stored) target->pushRow(kIncomeDataSourceTable, *stored);
    return changed;
}

int IncomeDataSource::softDelete(const QString& id) {
    const std::shared_ptr<Database> db = openWithTable();
    const QString now = nowInstant().toIso8601();
    int changed = 0;
    db->transaction([&] {
        changed = db->execute(QStringLiteral("UPDATE incomes SET deleted_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL"),
                              {now, now, id});
        if (changed == 0) return;
        // The tombstone lands with the deletion; the push clears it once the
        // backend took it, and the next synchronisation retries it otherwise.
        ExpenseSchema::create(*db, ExpenseSchema::pendingDeletes());
        SyncPushService::recordPendingDeleteRow(*db, kCloudTable, id);
    });
    // An income's id is also its cloud id.
    if (RowPushTarget* target = _context.push()) target->pushDelete(kIncomeDataSourceTable, id, id);
    return changed;
}

QList<Income> IncomeDataSource::readIncomes(const QString& where, const QVariantList& values) {
    const std::shared_ptr<Database> db = openWithTable();
    CachedStatement statement =
        db->cached(QStringLiteral("SELECT ") + IncomeRowReader::selectList() + QStringLiteral(" FROM incomes WHERE ") + where + kNewestFirst);
    statement->bindAll(values);
    IncomeRowReader reader;
    QList<Income> incomes;
    while (statement->step()) incomes.append(reader.read(*statement));
    return incomes;
}

std::optional<Income> IncomeDataSource::getById(const QString& id) {
    const std::shared_ptr<Database> db = openWithTable();
    const std::optional<Row> row =
        db->queryFirst(QStringLiteral("SELECT * FROM incomes WHERE id = ? AND deleted_at IS NULL LIMIT 1"), {id});
    if (!row) return std::nullopt;
    return Income::fromMap(*row);
}

QList<Income> IncomeDataSource::getAllActive() { return readIncomes(QStringLiteral("deleted_at IS NULL"), {}); }

QList<Income> IncomeDataSource::readIncomeAmounts(const QString& where, const QVariantList& values, qsizetype expectedCount) {
    // Sums and charts read every income of their span on each data change;
    // the texts and times of each would cost more than the sums, so only
    // what the sums use is read. As the date span, the read skips the table
    // guard (a schema query of its own): the migration creates the table,
    // and were it missing the read would fail, which its callers read as no
    // incomes.
    CachedStatement statement = _context.openDatabase()->cached(QStringLiteral("SELECT ") + IncomeRowReader::sumsSelectList() +
                                                        QStringLiteral(" FROM incomes WHERE ") + where + kNewestFirst);
    statement->bindAll(values);
    IncomeRowReader reader;
    QList<Income> incomes;
    if (expectedCount > 0) incomes.reserve(expectedCount);
    while (statement->step()) reader.readSums(*statement, incomes.emplaceBack());
    return incomes;
}

QList<Income> IncomeDataSource::getAllActiveAmounts() { return readIncomeAmounts(QStringLiteral("deleted_at IS NULL"), {}); }

QList<Income> IncomeDataSource::getByDateRange(const QDateTime& start, const QDateTime& end) {
    return readIncomes(QStringLiteral("date >= ? AND date <= ? AND deleted_at IS NULL"),
                       {start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch()});
}

QList<Income> IncomeDataSource::getAmountsByDateRange(const QDateTime& start, const QDateTime& end, qsizetype expectedCount) {
    return readIncomeAmounts(QStringLiteral("date >= ? AND date <= ? AND deleted_at IS NULL"),
                             {start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch()}, expectedCount);
}

QList<Income> IncomeDataSource::getByMonth(int year, int month) {
    // Month 13 is January of the next year.
    const QDate first = calendar::normalizedDate(year, month, 1);
    return getByDateRange(first.startOfDay(), first.addMonths(1).startOfDay().addMSecs(-1));
}

std::optional<TableReadMark> IncomeDataSource::datedReadMark() {
    return _context.openDatabase()->tableReadMark(kIncomeDataSourceTable, QStringLiteral("date"));
}

bool IncomeDataSource::datedRowsUntouched(const TableReadMark& earlier, const TableReadMark& now, qint64 fromMs, qint64 toMs) {
    return _context.openDatabase()->rowsUntouched(kIncomeDataSourceTable, earlier, now, fromMs, toMs);
}

bool IncomeDataSource::hasAny() {
    const std::shared_ptr<Database> db = openWithTable();
    CachedStatement statement = db->cached(QStringLiteral("SELECT 1 FROM incomes WHERE deleted_at IS NULL LIMIT 1"));
    return statement->step();
}

std::optional<ExpenseDateRange> IncomeDataSource::getDateRange() {
    // Each end is one step along idx_incomes_date, so the span costs the
    // same for ten incomes as for ten thousand; both come in one statement.
    // The statistics read the span on every data change, so it skips the
    // table guard (a schema query of its own): the schema migration creates
    // the table, and were it missing the read would fail, not answer a span.
    CachedStatement statement = _context.openDatabase()->cached(QStringLiteral(
        "SELECT (SELECT date FROM incomes WHERE deleted_at IS NULL ORDER BY date ASC LIMIT 1),"
        " (SELECT date FROM incomes WHERE deleted_at IS NULL ORDER BY date DESC LIMIT 1)"));
    if (!statement->step() || statement->columnType(0) == Statement::ColumnType::Null) return std::nullopt;
    const qint64 first = statement->columnInt64(0);
    const qint64 last = statement->columnType(1) == Statement::ColumnType::Null ? first : statement->columnInt64(1);
    return ExpenseDateRange{QDateTime::fromMSecsSinceEpoch(last), QDateTime::fromMSecsSinceEpoch(first)};
}

QList<Income> IncomeDataSource::search(const QDateTime& start, const QDateTime& end, const std::optional<QString>& query,
                                       const std::optional<QStringList>& categoryIds) {
    QString where = QStringLiteral("deleted_at IS NULL");
    QVariantList values;
    const QString trimmed = query.value_or(QString()).trimmed();
    if (!trimmed.isEmpty()) {
        const QString pattern = QLatin1Char('%') + sqlLikeLiteral(trimmed) + QLatin1Char('%');
        where += QStringLiteral(" AND (source LIKE ? ESCAPE '\\' OR memo LIKE ? ESCAPE '\\')");
        values << pattern << pattern;
    }
    if (categoryIds && !categoryIds->isEmpty()) {
        where += QStringLiteral(" AND category_id IN (") + sqlPlaceholders(int(categoryIds->size())) + QLatin1Char(')');
        for (const QString& id : *categoryIds) values << id;
    }
    where += QStringLiteral(" AND date >= ? AND date <= ?");
    values << start.toMSecsSinceEpoch() << end.toMSecsSinceEpoch();
    return readIncomes(where, values);
}

QStringList IncomeDataSource::suggestSources(const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) return {};
    // Cached: it runs on every keystroke of the source field.
    CachedStatement statement = openWithTable()->cached(QStringLiteral(
        "SELECT source FROM incomes WHERE deleted_at IS NULL AND source IS NOT NULL AND TRIM(source) != '' "
        "AND source LIKE ? ESCAPE '\\' GROUP BY source ORDER BY MAX(date) DESC LIMIT ?"));
    statement->bindAll({QString(sqlLikeLiteral(trimmed) + QLatin1Char('%')), 5});
    QStringList sources;
    while (statement->step()) sources.append(statement->columnText(0));
    return sources;
}

}  // namespace quillet
