#include "features/expense/data/category_bucket_sum_query.h"

#include "core/database/database.h"
#include "core/database/statement.h"
#include "data/expense_category_sum_index.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace quillet {

namespace {

using Span = std::pair<qint64, qint64>;

// Each bucket's inclusive span less the milliseconds of the buckets before
// it, since an expense in two buckets counts in the first; none when the
// buckets do not come in the order of their starts (every chart's do).
std::optional<QList<Span>> countedSpans(const QList<ExpenseDateBucket>& buckets) {
    QList<Span> spans;
    spans.reserve(buckets.size());
    std::optional<qint64> lastStart;
    std::optional<qint64> coveredTo;
    for (const ExpenseDateBucket& bucket : buckets) {
        const qint64 start = bucket.start.toMSecsSinceEpoch();
        const qint64 end = bucket.end.toMSecsSinceEpoch();
        if (lastStart && start < *lastStart) return std::nullopt;
        lastStart = start;
        // A bucket that starts within one before it (its start is not below
        // theirs) is covered up to that one's end.
        spans.append({coveredTo && *coveredTo >= start ? *coveredTo + 1 : start, end});
        if (start <= end && (!coveredTo || end > *coveredTo)) coveredTo = end;
    }
    return spans;
}

qint64 roundedTotal(const Statement& statement, int column) {
    return statement.columnIsNull(column) ? 0 : std::llround(statement.columnDouble(column));
}

QString categoryOf(const Statement& statement, int column) {
    return statement.columnIsNull(column) ? QStringLiteral("") : statement.columnText(column);
}

// Every counted row of the whole span through one CASE, grouped in a sort:
// for buckets out of order, and for a file without the category index.
QList<CategoryBucketSum> sumsOfOneScan(Database& database, const QList<ExpenseDateBucket>& buckets) {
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
    // Rows between the buckets group under -1 and are passed over here: a
    // filter on the bucket in SQL would evaluate the whole CASE a second time
    // for every row. The text depends only on the number of buckets, so the
    // statement is kept for the next chart of the same axis.
    CachedStatement statement = database.cached(
        QStringLiteral("SELECT CASE") + branches +
        QStringLiteral(" ELSE -1 END AS bucket_index, categoryId, SUM(amount) AS total FROM expenses WHERE deleted_at IS NULL"
                       " AND is_excluded_from_budget = 0 AND date BETWEEN ? AND ? GROUP BY bucket_index, categoryId"));
    statement->bindAll(values);
    QList<CategoryBucketSum> sums;
    while (statement->step()) {
        const int bucket = int(statement->columnInt64(0));
        if (bucket < 0) continue;
        sums.append({roundedTotal(*statement, 2), bucket, categoryOf(*statement, 1)});
    }
    return sums;
}

// The text of sumsOfSeeks for `count` buckets; ?1 and ?2 are the whole span,
// then each bucket's first and last millisecond.
QString seekSumsSql(int count) {
    const QString& counted = ExpenseCategorySumIndex::countedRowCondition();
    QString buckets;
    for (int index = 0; index < count; ++index) {
        if (index > 0) buckets += QStringLiteral(", ");
        buckets += QStringLiteral("(%1, ?%2, ?%3)").arg(index).arg(3 + 2 * index).arg(4 + 2 * index);
    }
    // The categories come one seek each from the index; NULL (which the
    // schema forbids, but an old file may hold) is looked for on its own.
    return QStringLiteral("WITH RECURSIVE buckets(bucket_index, first_ms, last_ms) AS (VALUES ") + buckets +
           QStringLiteral("), categories(id) AS (SELECT (SELECT categoryId FROM expenses WHERE ") + counted +
           QStringLiteral(" AND categoryId IS NOT NULL ORDER BY categoryId LIMIT 1) UNION ALL SELECT (SELECT categoryId FROM expenses WHERE ") +
           counted +
           QStringLiteral(" AND categoryId > categories.id ORDER BY categoryId LIMIT 1) FROM categories WHERE categories.id IS NOT NULL),"
                          " spending(id) AS MATERIALIZED (SELECT id FROM (SELECT id FROM categories WHERE id IS NOT NULL"
                          " UNION ALL SELECT NULL WHERE EXISTS (SELECT 1 FROM expenses WHERE ") +
           counted + QStringLiteral(" AND categoryId IS NULL)) AS known WHERE EXISTS (SELECT 1 FROM expenses WHERE ") + counted +
           QStringLiteral(" AND categoryId IS known.id AND date BETWEEN ?1 AND ?2))"
                          // COALESCE: a group whose amounts were all NULL still gives a row, as in a GROUP BY.
                          " SELECT bucket_index, id, (SELECT SUM(COALESCE(amount, 0)) FROM expenses WHERE ") +
           counted +
           QStringLiteral(" AND categoryId IS spending.id AND date BETWEEN first_ms AND last_ms) AS total"
                          " FROM buckets, spending ORDER BY bucket_index, id");
}

// One walk of the category index per bucket and category that spent in the
// whole span: no row is grouped or sorted, and each sum adds its rows in
// date and id order, as sumsOfOneScan's grouping does.
QList<CategoryBucketSum> sumsOfSeeks(Database& database, const QList<Span>& spans) {
    QVariantList values;
    values.reserve(2 + 2 * spans.size());
    qint64 first = spans.first().first;
    qint64 last = spans.first().second;
    for (const Span& span : spans) {
        first = std::min(first, span.first);
        last = std::max(last, span.second);
    }
    values << first << last;
    for (const Span& span : spans) values << span.first << span.second;
    CachedStatement statement = database.cached(seekSumsSql(int(spans.size())));
    statement->bindAll(values);
    QList<CategoryBucketSum> sums;
    while (statement->step()) {
        // NULL: no counted row of that category in that bucket.
        if (statement->columnIsNull(2)) continue;
        sums.append({roundedTotal(*statement, 2), int(statement->columnInt64(0)), categoryOf(*statement, 1)});
    }
    return sums;
}

}  // namespace

QList<CategoryBucketSum> CategoryBucketSumQuery::read(Database& database, const QList<ExpenseDateBucket>& buckets) {
    if (buckets.isEmpty()) return {};
    const std::optional<QList<Span>> spans = countedSpans(buckets);
    if (!spans || !database.indexExists(ExpenseCategorySumIndex::name())) return sumsOfOneScan(database, buckets);
    return sumsOfSeeks(database, *spans);
}

}  // namespace quillet
