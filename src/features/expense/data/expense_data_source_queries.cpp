// The read side of ExpenseDataSource.
#include "features/expense/data/expense_data_source.h"

#include "base/log.h"
#include "core/database/database.h"
#include "core/database/statement.h"
#include "features/expense/data/expense_row_reader.h"

#include <cmath>

namespace quillet {

namespace {

const auto kTag = QStringLiteral("ExpenseDS");
const auto kNewestFirst = QStringLiteral(" ORDER BY date DESC, id DESC");

// The first moment of the calendar day of a date-time, in local time.
qint64 startOfLocalDay(const QDateTime& moment) { return moment.toLocalTime().date().startOfDay().toMSecsSinceEpoch(); }

// The first moment of the next calendar day: on a daylight-saving day that
// is 23 or 25 hours later, so no expense falls between two days or into two.
qint64 startOfNextLocalDay(const QDateTime& moment) {
    return moment.toLocalTime().date().addDays(1).startOfDay().toMSecsSinceEpoch();
}

// LIKE pattern of a prefix: the escape character first, then the wildcards.
QString prefixPattern(QString text) {
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text + QLatin1Char('%');
}

}  // namespace

QList<Expense> ExpenseDataSource::readExpenses(Database& database, const QString& where, const QVariantList& values) {
    // Cached: a month read runs on every tab refresh and budget computation.
    CachedStatement statement = database.cached(QStringLiteral("SELECT ") + ExpenseRowReader::selectList() +
                                                QStringLiteral(" FROM expenses WHERE ") + where + kNewestFirst);
    statement->bindAll(values);
    ExpenseRowReader reader;
    QList<Expense> expenses;
    while (statement->step()) expenses.append(reader.read(*statement));
    return expenses;
}

QList<Expense> ExpenseDataSource::getAll() {
    return readExpenses(*database(), QStringLiteral("deleted_at IS NULL"), {});
}

QList<Expense> ExpenseDataSource::getByDateRange(const QDateTime& start, const QDateTime& end) {
    return readExpenses(*database(), QStringLiteral("date >= ? AND date < ? AND deleted_at IS NULL"),
                        {startOfLocalDay(start), startOfNextLocalDay(end)});
}

QList<Expense> ExpenseDataSource::getByDate(const QDateTime& day) { return getByDateRange(day, day); }

std::optional<Expense> ExpenseDataSource::getById(qint64 id) {
    const std::shared_ptr<Database> db = database();
    std::optional<Row> row = db->queryFirst(QStringLiteral("SELECT * FROM expenses WHERE id = ? AND deleted_at IS NULL LIMIT 1"), {id});
    const QString prefix = QStringLiteral("getById(") + QString::number(id) + QLatin1Char(')');
    if (!row) {
        log::info(kTag, prefix + QStringLiteral(": not found"));
        return std::nullopt;
    }
    log::info(kTag, prefix + QStringLiteral(" RAW: is_fixed_expense=") + row->value(QStringLiteral("is_fixed_expense")).toString() +
                        QStringLiteral(", fixed_expense_id=") + row->value(QStringLiteral("fixed_expense_id")).toString());
    Expense expense = Expense::fromMap(*row);
    log::info(kTag, prefix + QStringLiteral(" PARSED: isFixedExpense=") +
                        (expense.isFixedExpense ? QStringLiteral("true") : QStringLiteral("false")) +
                        QStringLiteral(", fixedExpenseId=") + expense.fixedExpenseId.value_or(QStringLiteral("null")));
    return expense;
}

QList<Expense> ExpenseDataSource::getByCategoryId(const QString& categoryId) {
    return readExpenses(*database(), QStringLiteral("categoryId = ? AND deleted_at IS NULL"), {categoryId});
}

std::optional<ExpenseDateRange> ExpenseDataSource::getExpenseDateRange(bool excludeBudgetExcluded) {
    QString sql = QStringLiteral("SELECT MIN(date) as min_date, MAX(date) as max_date FROM expenses WHERE deleted_at IS NULL");
    if (excludeBudgetExcluded) sql += QStringLiteral(" AND is_excluded_from_budget = 0");
    const std::optional<Row> row = database()->queryFirst(sql);
    if (!row || row->isNull(QStringLiteral("min_date"))) return std::nullopt;
    return ExpenseDateRange{QDateTime::fromMSecsSinceEpoch(row->value(QStringLiteral("max_date")).toLongLong()),
                            QDateTime::fromMSecsSinceEpoch(row->value(QStringLiteral("min_date")).toLongLong())};
}

QStringList ExpenseDataSource::suggestStores(const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) return {};
    // Cached: it runs on every keystroke of the store field.
    CachedStatement statement = database()->cached(QStringLiteral(
        "SELECT store FROM expenses WHERE deleted_at IS NULL AND TRIM(store) != '' AND store LIKE ? ESCAPE '\\' "
        "GROUP BY store ORDER BY MAX(date) DESC LIMIT ?"));
    statement->bindAll({prefixPattern(trimmed), 5});
    QStringList stores;
    while (statement->step()) stores.append(statement->columnText(0));
    return stores;
}

QList<CategoryBucketSum> ExpenseDataSource::getCategorySumsByBuckets(const QList<ExpenseDateBucket>& buckets) {
    if (buckets.isEmpty()) return {};
    QString branches;
    QVariantList values;
    qint64 first = buckets.first().start.toMSecsSinceEpoch();
    qint64 last = buckets.first().end.toMSecsSinceEpoch();
    for (int index = 0; index < buckets.size(); ++index) {
        const qint64 start = buckets[index].start.toMSecsSinceEpoch();
        const qint64 end = buckets[index].end.toMSecsSinceEpoch();
        branches += QStringLiteral(" WHEN date BETWEEN ? AND ? THEN ") + QString::number(index);
        values << start << end;
        first = std::min(first, start);
        last = std::max(last, end);
    }
    values << first << last;
    Statement statement = database()->prepare(
        QStringLiteral("SELECT bucket_index, categoryId, SUM(amount) AS total FROM (SELECT CASE") + branches +
        QStringLiteral(" ELSE -1 END AS bucket_index, categoryId, amount FROM expenses WHERE deleted_at IS NULL"
                       " AND is_excluded_from_budget = 0 AND date BETWEEN ? AND ?) WHERE bucket_index >= 0"
                       " GROUP BY bucket_index, categoryId"));
    statement.bindAll(values);
    QList<CategoryBucketSum> sums;
    while (statement.step()) {
        const qint64 total = statement.columnIsNull(2) ? 0 : std::llround(statement.columnDouble(2));
        sums.append({total, int(statement.columnInt64(0)), statement.columnIsNull(1) ? QStringLiteral("") : statement.columnText(1)});
    }
    return sums;
}

}  // namespace quillet
