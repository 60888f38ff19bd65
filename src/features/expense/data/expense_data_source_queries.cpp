// The read side of ExpenseDataSource.
#include "features/expense/data/expense_data_source.h"

#include "base/log.h"
#include "core/database/database.h"
#include "core/database/database_error.h"
#include "core/database/sql_like.h"
#include "core/database/statement.h"
#include "core/database/worker_connection.h"
#include "core/rounding.h"
#include "data/expense_budget_check_index.h"
#include "data/expense_text_index.h"
#include "features/expense/data/category_bucket_sum_query.h"
#include "features/expense/data/expense_brief_reader.h"
#include "features/expense/data/expense_row_reader.h"
#include "features/expense/data/expense_text_filter.h"
#include "features/expense/domain/expense_text_match.h"
#include "models/row_values.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillet {

namespace {

const auto kExpenseQueriesTag = QStringLiteral("ExpenseDS");
const auto kOldestFirst = QStringLiteral(" ORDER BY date, id");

// The first moment of the calendar day of a date-time, in local time.
qint64 startOfLocalDay(const QDateTime& moment) { return moment.toLocalTime().date().startOfDay().toMSecsSinceEpoch(); }

// The first moment of the next calendar day: on a daylight-saving day that
// is 23 or 25 hours later, so no expense falls between two days or into two.
qint64 startOfNextLocalDay(const QDateTime& moment) {
    return moment.toLocalTime().date().addDays(1).startOfDay().toMSecsSinceEpoch();
}

// Briefs in the whole read's order (date, then id, newest first; the ids are
// unique), whatever order they were read in. Only the keys are sorted; the
// briefs then move in place along the cycles of the order, about once each.
QList<ExpenseBrief> newestFirst(QList<ExpenseBrief> briefs) {
    struct Key {
        qint64 date;
        qint64 id;
        qsizetype from;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(briefs.size()));
    for (qsizetype i = 0; i < briefs.size(); ++i) {
        const ExpenseBrief& brief = briefs.at(i);
        keys.push_back({brief.date, brief.id.value_or(std::numeric_limits<qint64>::min()), i});
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.date != b.date ? a.date > b.date : a.id > b.id; });
    ExpenseBrief* const place = briefs.data();
    for (qsizetype start = 0; start < qsizetype(keys.size()); ++start) {
        if (keys[size_t(start)].from == start) continue;
        ExpenseBrief held = std::move(place[start]);
        qsizetype to = start;
        for (qsizetype from = keys[size_t(to)].from; from != start; from = keys[size_t(to)].from) {
            place[to] = std::move(place[from]);
            keys[size_t(to)].from = to;
            to = from;
        }
        place[to] = std::move(held);
        keys[size_t(to)].from = to;
    }
    return briefs;
}

// LIKE pattern of a prefix.
QString prefixPattern(const QString& text) { return sqlLikeLiteral(text) + QLatin1Char('%'); }

// The columns budget sums read, in the order BudgetColumns expects.
const auto kBudgetColumns = QStringLiteral(
    "SELECT store, amount, date, categoryId, is_excluded_from_budget FROM expenses "
    "WHERE date >= ? AND date < ? AND deleted_at IS NULL");

// kBudgetColumns and the payment method, for the payment-method breakdowns.
const auto kPaymentColumns = QStringLiteral(
    "SELECT store, amount, date, categoryId, is_excluded_from_budget, payment_method_id FROM expenses "
    "WHERE date >= ? AND date < ? AND deleted_at IS NULL");
constexpr int kPaymentMethodColumn = 5;

// One row of kBudgetColumns, with ExpenseRowReader's rules for each column:
// a row it would refuse is refused here, a missing category is "other" and
// only an integer 1 excludes.
class BudgetColumns {
public:
    explicit BudgetColumns(const Statement& statement) : _statement(statement) {
        using Type = Statement::ColumnType;
        if (statement.columnType(0) != Type::Text) RowValues::typeError(QStringLiteral("store"), "text");
        const Type amountType = statement.columnType(1);
        if (amountType != Type::Integer && amountType != Type::Real) RowValues::typeError(QStringLiteral("amount"), "a number");
        if (statement.columnType(2) != Type::Integer) RowValues::typeError(QStringLiteral("date"), "an integer");
        // Read once: every reader asks for both, some more than once a row.
        _hasCategory = statement.columnType(3) == Type::Text;
        if (statement.columnType(4) == Type::Integer) _exclusion = statement.columnInt64(4);
    }
    bool excluded() const { return _exclusion == 1; }
    // 0 or 1 as an integer: anything else neither excludes here nor counts in a bucket sum.
    bool plainExclusion() const { return _exclusion && (*_exclusion & ~qint64(1)) == 0; }
    qint64 amount() const { return roundHalfAwayFromZero(storedAmount()); }
    double storedAmount() const { return _statement.columnDouble(1); }
    qint64 dateMs() const { return _statement.columnInt64(2); }
    bool hasCategory() const { return _hasCategory; }
    QByteArrayView categoryUtf8() const { return hasCategory() ? _statement.columnUtf8(3) : QByteArrayView("other"); }
    QString categoryId() const { return hasCategory() ? _statement.columnText(3) : QStringLiteral("other"); }
    // A later column as ExpenseRowReader reads a text: present only where a text is stored.
    std::optional<QString> optionalText(int column) const {
        if (_statement.columnType(column) != Statement::ColumnType::Text) return std::nullopt;
        QString text = _statement.columnText(column);
        if (text.isNull()) return std::nullopt;
        return text;
    }

private:
    const Statement& _statement;
    bool _hasCategory = false;
    // The stored exclusion when it is an integer.
    std::optional<qint64> _exclusion;
};

// The category ids of one read. They repeat from row to row, so each
// distinct id becomes a QString once and the rows share it.
class ExpenseCategoryTexts {
public:
    QString of(const BudgetColumns& row) { return row.hasCategory() ? sharedText(row.categoryUtf8()) : row.categoryId(); }
    // Any repeating text of the read (a category's or a payment method's
    // id); it stays in place while this lives.
    const QString& sharedText(QByteArrayView utf8) {
        const std::string_view key(utf8.data(), size_t(utf8.size()));
        const auto found = _texts.find(key);
        if (found != _texts.end()) return found->second;
        return _texts.emplace(std::string(key), QString::fromUtf8(utf8)).first->second;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> _texts;
};

// The rows of a window of `columns` (a text of kBudgetColumns' form) in
// getByDateRange's order, newest first: read oldest first and turned, since
// the date index is walked forward in a fraction of the time a backward walk
// takes, and the order is the same.
template <typename Entry, typename Make>
QList<Entry> readNewestFirst(Database& database, const QString& columns, const QDateTime& start, const QDateTime& end, Make make) {
    CachedStatement statement = database.cached(columns + kOldestFirst);
    statement->bindAll({startOfLocalDay(start), startOfNextLocalDay(end)});
    ExpenseCategoryTexts categories;
    QList<Entry> entries;
    while (statement->step()) entries.append(make(BudgetColumns(*statement), categories));
    std::reverse(entries.begin(), entries.end());
    return entries;
}

// The budget sum of a window in SQL, with the loop's rules: a row counts
// unless an integer 1 excludes it, in the categories when they are given,
// each amount rounded half away from zero before it is added. SQLite's ROUND
// adds one half and cuts the fraction, which is llround's answer for every
// magnitude from 0.5 up to 2^52 but rounds 0.49999999999999994 up, so
// smaller magnitudes are 0 here. None when a row of the window is one the
// loop must judge (a column of another type, which fails the read, or an
// amount of 2^52 or more) or the sum does not fit: the loop then decides.
// Those rows are asked of their own index, which a healthy ledger leaves
// empty, so the window's rows are read once, by the sum.
class BudgetSumInSql {
public:
    static std::optional<qint64> sum(Database& database, qint64 fromMs, qint64 toMs, const QList<QByteArray>& categories,
                                     bool checkRows) {
        CachedStatement statement = database.cached(sqlFor(int(categories.size()), checkRows));
        // The window's marks are ?1 and ?2, the categories' come after them.
        QVariantList values{fromMs, toMs};
        for (const QByteArray& category : categories) values.append(QString::fromUtf8(category));
        statement->bindAll(values);
        try {
            if (!statement->step()) return qint64{0};
            if (statement->columnInt64(0) != 0) return std::nullopt;
            return statement->columnIsNull(1) ? 0 : statement->columnInt64(1);
        } catch (const DatabaseError&) {
            return std::nullopt;  // integer overflow
        }
    }

private:
    static QString sqlFor(int categoryCount, bool checkRows) {
        static const QString window = QStringLiteral(" FROM expenses WHERE date >= ?1 AND date < ?2 AND deleted_at IS NULL");
        static const QString rounded = QStringLiteral(
            "CASE WHEN amount >= 0.5 OR amount <= -0.5 THEN CAST(ROUND(amount) AS INTEGER) ELSE 0 END");
        QString counted = QStringLiteral(
            " AND (is_excluded_from_budget IS NOT 1 OR typeof(is_excluded_from_budget) <> 'integer')");
        if (categoryCount > 0) {
            QStringList marks(categoryCount, QStringLiteral("?"));
            counted += QStringLiteral(" AND categoryId IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        const QString loopRows = checkRows ? QStringLiteral("EXISTS (SELECT 1") + window + QStringLiteral(" AND ") +
                                                 ExpenseBudgetCheckIndex::loopRowCondition() + QLatin1Char(')')
                                           : QStringLiteral("0");
        return QStringLiteral("SELECT ") + loopRows + QStringLiteral(", (SELECT SUM(") + rounded + QLatin1Char(')') + window +
               counted + QLatin1Char(')');
    }
};

}  // namespace

QList<Expense> ExpenseDataSource::readExpenses(Database& database, const QString& where, const QVariantList& values) {
    // Cached: a month read runs on every tab refresh and budget computation.
    // Newest first, read oldest first and turned (see getDaySpending).
    CachedStatement statement = database.cached(QStringLiteral("SELECT ") + ExpenseRowReader::selectList() +
                                                QStringLiteral(" FROM expenses WHERE ") + where + kOldestFirst);
    statement->bindAll(values);
    ExpenseRowReader reader;
    QList<Expense> expenses;
    while (statement->step()) expenses.append(reader.read(*statement));
    std::reverse(expenses.begin(), expenses.end());
    return expenses;
}

QList<Expense> ExpenseDataSource::getAll() {
    return readExpenses(*database(), QStringLiteral("deleted_at IS NULL"), {});
}

QCoro::Task<QList<Expense>> ExpenseDataSource::getAllOnWorker() {
    QList<Expense> read;
    // The body touches nothing of this object: it runs on the worker's thread.
    const auto readAll = [&read](Database& own) { read = readExpenses(own, QStringLiteral("deleted_at IS NULL"), {}); };
    co_await WorkerConnection::run(database(), readAll, WorkerConnection::PageCache::standard);
    co_return read;
}

QCoro::Task<void> ExpenseDataSource::runOnWorker(std::function<void(ExpenseDataSource&)> body) {
    std::function<void(Database&)> onOwn = [&body](Database& own) {
        ExpenseDataSource worker(ExpenseStoreContext::ofConnection(own));
        body(worker);
    };
    co_await WorkerConnection::run(database(), onOwn, WorkerConnection::PageCache::standard);
}

QList<Expense> ExpenseDataSource::getByDateRange(const QDateTime& start, const QDateTime& end) {
    return readExpenses(*database(), QStringLiteral("date >= ? AND date < ? AND deleted_at IS NULL"),
                        {startOfLocalDay(start), startOfNextLocalDay(end)});
}

ExpenseDataSource::SearchClause ExpenseDataSource::searchClause(Database& db, const QDateTime& start, const QDateTime& end,
                                                              const QString& needle) {
    const ExpenseTextFilter filter(needle, !needle.isEmpty() && db.tableExists(ExpenseTextIndex::tableName()));
    const QString window = QStringLiteral("date >= ? AND date < ? AND deleted_at IS NULL");
    const QVariantList bounds{startOfLocalDay(start), startOfNextLocalDay(end)};
    switch (filter.way()) {
        case ExpenseTextFilter::Way::none: break;
        case ExpenseTextFilter::Way::fullText:
            // The table's name is fixed; the phrase is bound.
            return {QStringLiteral("id IN (SELECT rowid FROM ") + ExpenseTextIndex::tableName() + QStringLiteral(" WHERE ") +
                        ExpenseTextIndex::tableName() + QStringLiteral(" MATCH ?) AND ") + window,
                    QVariantList{filter.fullTextPhrase()} + bounds, true};
        case ExpenseTextFilter::Way::like: {
            const QString pattern = filter.likePattern();
            return {window + QStringLiteral(" AND (store LIKE ? ESCAPE '\\' OR memo LIKE ? ESCAPE '\\')"),
                    bounds + QVariantList{pattern, pattern}};
        }
    }
    return {window, bounds};
}

QList<Expense> ExpenseDataSource::searchByDateRange(const QDateTime& start, const QDateTime& end, const QString& needle) {
    Database& db = *database();
    const SearchClause clause = searchClause(db, start, end, needle);
    return expensesHoldingNeedle(readExpenses(db, clause.where, clause.values), needle);
}

QList<ExpenseBrief> ExpenseDataSource::readSearchBriefs(Database& db, const QDateTime& start, const QDateTime& end,
                                                        const QString& needle, std::optional<LedgerReadMark> readAt) {
    return readBriefsHoldingNeedle(db, searchClause(db, start, end, needle), needle, readAt);
}

QList<ExpenseBrief> ExpenseDataSource::readBriefsHoldingNeedle(Database& db, const SearchClause& clause, const QString& needle,
                                                               std::optional<LedgerReadMark> readAt) {
    // Read oldest first and turned, as readExpenses does, so the order is its order.
    CachedStatement statement =
        db.cached(QStringLiteral("SELECT ") + ExpenseBriefReader::selectList() + QStringLiteral(" FROM expenses WHERE ") +
                  clause.where + (clause.throughTextIndex ? QString() : kOldestFirst));
    statement->bindAll(clause.values);
    ExpenseBriefReader reader(readAt);
    QList<ExpenseBrief> briefs;
    while (statement->step()) {
        ExpenseBrief brief = reader.read(*statement);
        if (!needle.isEmpty() && !reader.holdsNeedle(brief, needle)) continue;
        briefs.append(std::move(brief));
    }
    if (clause.throughTextIndex) return newestFirst(std::move(briefs));
    std::reverse(briefs.begin(), briefs.end());
    return briefs;
}

QList<ExpenseBrief> ExpenseDataSource::searchBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                               const QString& needle) {
    const std::optional<LedgerReadMark> mark = ledgerMark();
    return readSearchBriefs(*database(), start, end, needle, mark);
}

QCoro::Task<QList<ExpenseBrief>> ExpenseDataSource::searchBriefsOnWorker(QDateTime start, QDateTime end, QString needle) {
    QList<ExpenseBrief> read;
    // Taken here, before the worker reads: a write after it moves the mark
    // the records are checked against, whether the worker saw it or not.
    const std::optional<LedgerReadMark> mark = ledgerMark();
    // The body touches nothing of this object: it runs on the worker's thread.
    const auto readBriefs = [&read, &start, &end, &needle, &mark](Database& own) {
        read = readSearchBriefs(own, start, end, needle, mark);
    };
    co_await WorkerConnection::run(database(), readBriefs, WorkerConnection::PageCache::standard);
    co_return read;
}

std::optional<ExpenseBriefHead> ExpenseDataSource::headBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                                        const QString& needle, const ExpenseBriefWalk& walk) {
    // The date index serves both directions; the id breaks ties as the
    // whole read's order does.
    static const QString select = QStringLiteral("SELECT ") + ExpenseBriefReader::selectList() +
                                  QStringLiteral(" FROM expenses WHERE date >= ? AND date < ? AND deleted_at IS NULL");
    CachedStatement statement =
        database()->cached(select + (walk.ascending ? kOldestFirst : QStringLiteral(" ORDER BY date DESC, id DESC")));
    statement->bindAll({startOfLocalDay(start), startOfNextLocalDay(end)});
    ExpenseBriefReader reader(ledgerMark());
    ExpenseBriefHead head;
    // Once enough rows are kept: the bounds of the last kept row's local day.
    std::optional<std::pair<qint64, qint64>> lastDayBounds;
    int stepped = 0;
    bool cut = false;
    while (statement->step()) {
        if (++stepped > walk.rowBudget) return std::nullopt;
        ExpenseBrief brief = reader.read(*statement);
        if (lastDayBounds && (brief.date < lastDayBounds->first || brief.date >= lastDayBounds->second)) {
            cut = true;
            break;
        }
        if (!needle.isEmpty() && !reader.holdsNeedle(brief, needle)) continue;
        if (walk.keeps && !walk.keeps(brief)) continue;
        head.briefs.append(std::move(brief));
        if (!lastDayBounds && head.briefs.size() >= walk.rows) {
            // The day as the list groups it (the local calendar day of the row).
            head.lastDay = QDateTime::fromMSecsSinceEpoch(head.briefs.last().date).date();
            lastDayBounds.emplace(head.lastDay.startOfDay().toMSecsSinceEpoch(),
                                  head.lastDay.addDays(1).startOfDay().toMSecsSinceEpoch());
        }
    }
    statement->reset();
    head.whole = !cut;
    if (walk.ascending) std::reverse(head.briefs.begin(), head.briefs.end());
    return head;
}

std::optional<QList<ExpenseBrief>> ExpenseDataSource::searchFewBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                                                const QString& needle, int most) {
    Database& db = *database();
    const ExpenseTextFilter filter(needle, !needle.isEmpty() && db.tableExists(ExpenseTextIndex::tableName()));
    if (filter.way() != ExpenseTextFilter::Way::fullText) return std::nullopt;
    const std::optional<LedgerReadMark> mark = ledgerMark();
    // The index's rows of the needle, read no further than one past `most`:
    // a frequent needle costs the first rows of its match only, and a rare
    // one's ids are the list's, so the index is asked once.
    QString ids = QStringLiteral("[");
    {
        CachedStatement matches = db.cached(QStringLiteral("SELECT rowid FROM ") + ExpenseTextIndex::tableName() + QStringLiteral(" WHERE ") +
                                            ExpenseTextIndex::tableName() + QStringLiteral(" MATCH ? LIMIT ?"));
        matches->bindAll({filter.fullTextPhrase(), most + 1});
        for (int count = 0; matches->step(); ++count) {
            if (count == most) return std::nullopt;
            if (count > 0) ids += QLatin1Char(',');
            ids += QString::number(matches->columnInt64(0));
        }
    }
    ids += QLatin1Char(']');
    const SearchClause clause{QStringLiteral("id IN (SELECT value FROM json_each(?)) AND date >= ? AND date < ? AND deleted_at IS NULL"),
                              {ids, startOfLocalDay(start), startOfNextLocalDay(end)}, true};
    return readBriefsHoldingNeedle(db, clause, needle, mark);
}

std::optional<ExpenseBriefHead> ExpenseDataSource::firstBriefsByDateRange(const QDateTime& start, const QDateTime& end,
                                                                         const QString& needle, const ExpenseBriefWalk& walk) {
    std::optional<QList<ExpenseBrief>> few = searchFewBriefsByDateRange(start, end, needle, walk.rowBudget);
    if (!few) return headBriefsByDateRange(start, end, needle, walk);
    ExpenseBriefHead head;
    head.whole = true;
    for (ExpenseBrief& brief : *few)
        if (!walk.keeps || walk.keeps(brief)) head.briefs.append(std::move(brief));
    return head;
}

std::optional<LedgerReadMark> ExpenseDataSource::ledgerMark() {
    Database& db = *database();
    if (!sqlite3_get_autocommit(db.handle())) return std::nullopt;
    CachedStatement version = db.cached(QStringLiteral("PRAGMA data_version"));
    if (!version->step()) return std::nullopt;
    return LedgerReadMark{sqlite3_total_changes64(db.handle()), version->columnInt64(0)};
}

bool ExpenseDataSource::unchangedSince(const LedgerReadMark& mark) { return ledgerMark() == mark; }

std::optional<TableReadMark> ExpenseDataSource::datedReadMark() {
    return database()->tableReadMark(QStringLiteral("expenses"), QStringLiteral("date"));
}

bool ExpenseDataSource::datedRowsUntouched(const TableReadMark& earlier, const TableReadMark& now, qint64 fromMs, qint64 toMs) {
    return database()->rowsUntouched(QStringLiteral("expenses"), earlier, now, fromMs, toMs);
}

QList<Expense> ExpenseDataSource::getLiveByIds(const QList<qint64>& ids) {
    // Cached statements of a fixed number of marks, a long one for long
    // lists; the marks left over are NULL, which no id equals.
    constexpr int kIdsPerRead = 64;
    constexpr int kIdsPerLongRead = 512;
    static const auto sqlOf = [](int marks) -> QString {
        return QStringLiteral("SELECT ") + ExpenseRowReader::selectList() + QStringLiteral(" FROM expenses WHERE id IN (") +
               QStringList(marks, QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(") AND deleted_at IS NULL");
    };
    static const QString sql = sqlOf(kIdsPerRead);
    static const QString longSql = sqlOf(kIdsPerLongRead);
    Database& db = *database();
    QList<Expense> expenses;
    expenses.reserve(ids.size());
    ExpenseRowReader reader;
    for (qsizetype first = 0; first < ids.size();) {
        const int marks = ids.size() - first >= kIdsPerLongRead ? kIdsPerLongRead : kIdsPerRead;
        QVariantList values;
        values.reserve(marks);
        for (qsizetype i = first; i < first + marks; ++i) values.append(i < ids.size() ? QVariant(ids[i]) : QVariant());
        CachedStatement statement = db.cached(marks == kIdsPerRead ? sql : longSql);
        statement->bindAll(values);
        while (statement->step()) expenses.append(reader.read(*statement));
        first += marks;
    }
    return expenses;
}

QList<Expense> ExpenseDataSource::getByDate(const QDateTime& day) { return getByDateRange(day, day); }

bool ExpenseDataSource::hasExpensesInRange(const QDateTime& start, const QDateTime& end) {
    CachedStatement statement =
        database()->cached(QStringLiteral("SELECT 1 FROM expenses WHERE date >= ? AND date < ? AND deleted_at IS NULL LIMIT 1"));
    statement->bindAll({startOfLocalDay(start), startOfNextLocalDay(end)});
    return statement->step();
}

QList<DaySpendingEntry> ExpenseDataSource::getDaySpending(const QDateTime& start, const QDateTime& end) {
    return readNewestFirst<DaySpendingEntry>(*database(), kBudgetColumns, start, end,
                                             [](const BudgetColumns& row, ExpenseCategoryTexts& categories) -> DaySpendingEntry {
                                                 return {row.dateMs(), row.storedAmount(), categories.of(row), row.excluded()};
                                             });
}

QList<PaymentSpendingEntry> ExpenseDataSource::getPaymentSpending(const QDateTime& start, const QDateTime& end) {
    return readNewestFirst<PaymentSpendingEntry>(
        *database(), kPaymentColumns, start, end, [](const BudgetColumns& row, ExpenseCategoryTexts& categories) -> PaymentSpendingEntry {
            return {row.storedAmount(), categories.of(row), row.excluded(), row.optionalText(kPaymentMethodColumn)};
        });
}

DaySpendingWithMethods ExpenseDataSource::getDaySpendingWithMethods(const QDateTime& start, const QDateTime& end) {
    CachedStatement statement = database()->cached(kPaymentColumns + kOldestFirst);
    statement->bindAll({startOfLocalDay(start), startOfNextLocalDay(end)});
    ExpenseCategoryTexts categories;
    // Apart from the categories: a method's id never stands for a missing category.
    ExpenseCategoryTexts methods;
    // The rows go into a kept scratch list first, so that the two lists are
    // made once at their size, newest first: grown row by row, their
    // growth and its fresh pages were about a tenth of a month's read.
    struct ReadRow {
        qint64 dateMs;
        double amount;
        const QString* categoryId;       // in `categories`
        const QString* paymentMethodId;  // in `methods`; none where no text is stored
        bool excluded;
    };
    thread_local std::vector<ReadRow> scratch;
    scratch.clear();
    DaySpendingWithMethods rows;
    rows.plainRows = true;
    while (statement->step()) {
        const BudgetColumns row(*statement);
        // A row without a category reads as "other", as categories.of gives it.
        const QString* categoryId = &categories.sharedText(row.categoryUtf8());
        if (rows.plainRows && (!row.hasCategory() || !row.plainExclusion())) rows.plainRows = false;
        // As optionalText reads it: present only where a text is stored.
        const QString* method = statement->columnType(kPaymentMethodColumn) == Statement::ColumnType::Text
                                    ? &methods.sharedText(statement->columnUtf8(kPaymentMethodColumn))
                                    : nullptr;
        scratch.push_back({row.dateMs(), row.storedAmount(), categoryId, method, row.excluded()});
    }
    // Newest first, as readNewestFirst turns its rows.
    rows.days.reserve(qsizetype(scratch.size()));
    rows.paymentMethodIds.reserve(qsizetype(scratch.size()));
    for (auto row = scratch.crbegin(); row != scratch.crend(); ++row) {
        rows.days.append({row->dateMs, row->amount, *row->categoryId, row->excluded});
        rows.paymentMethodIds.append(row->paymentMethodId ? std::optional<QString>(*row->paymentMethodId) : std::nullopt);
    }
    // A long read (years of rows) does not keep its scratch.
    constexpr size_t kKeptScratchRows = 16384;
    if (scratch.capacity() > kKeptScratchRows) std::vector<ReadRow>().swap(scratch);
    return rows;
}

QList<BudgetSpendingEntry> ExpenseDataSource::getBudgetSpending(const QDateTime& start, const QDateTime& end) {
    CachedStatement statement = database()->cached(kBudgetColumns + kOldestFirst);
    statement->bindAll({startOfLocalDay(start), startOfNextLocalDay(end)});
    ExpenseCategoryTexts categories;
    QList<BudgetSpendingEntry> entries;
    while (statement->step()) {
        const BudgetColumns row(*statement);
        if (!row.excluded()) entries.append({row.dateMs(), row.amount(), categories.of(row)});
    }
    return entries;
}

qint64 ExpenseDataSource::sumBudgetSpending(const QDateTime& start, const QDateTime& end,
                                            const std::optional<QStringList>& categoryIds) {
    return sumBudgetSpending(start, end, end, categoryIds).total;
}

BudgetSpendingTotals ExpenseDataSource::sumBudgetSpending(const QDateTime& start, const QDateTime& end, const QDateTime& splitDay,
                                                          const std::optional<QStringList>& categoryIds) {
    // Compared as stored bytes, so that no row's category becomes a QString.
    QList<QByteArray> categories;
    if (categoryIds) {
        for (const QString& id : *categoryIds) categories.append(id.toUtf8());
    }
    const qint64 fromMs = startOfLocalDay(start);
    const qint64 toMs = startOfNextLocalDay(end);
    const qint64 splitMs = startOfLocalDay(splitDay);
    // Summed in SQL: the window's rows checked and summed in one pass, then
    // the part from the split day on, whose rows that pass has checked.
    const std::shared_ptr<Database> db = database();
    if (const std::optional<qint64> total = BudgetSumInSql::sum(*db, fromMs, toMs, categories, true)) {
        const qint64 partFrom = std::max(fromMs, splitMs);
        const std::optional<qint64> part =
            partFrom < toMs ? BudgetSumInSql::sum(*db, partFrom, toMs, categories, false) : std::optional<qint64>(0);
        if (part) return BudgetSpendingTotals{*total, *part};
    }
    CachedStatement statement = db->cached(kBudgetColumns);
    statement->bindAll({fromMs, toMs});
    BudgetSpendingTotals totals;
    while (statement->step()) {
        const BudgetColumns row(*statement);
        if (row.excluded()) continue;
        if (!categories.isEmpty() && !categories.contains(row.categoryUtf8())) continue;
        const qint64 amount = row.amount();
        totals.total += amount;
        if (row.dateMs() >= splitMs) totals.fromSplitDay += amount;
    }
    return totals;
}

std::optional<Expense> ExpenseDataSource::getById(qint64 id) {
    const std::shared_ptr<Database> db = database();
    std::optional<Row> row = db->queryFirst(QStringLiteral("SELECT * FROM expenses WHERE id = ? AND deleted_at IS NULL LIMIT 1"), {id});
    const QString prefix = QStringLiteral("getById(") + QString::number(id) + QLatin1Char(')');
    if (!row) {
        log::info(kExpenseQueriesTag, prefix + QStringLiteral(": not found"));
        return std::nullopt;
    }
    log::info(kExpenseQueriesTag, prefix + QStringLiteral(" RAW: is_fixed_expense=") + row->value(QStringLiteral("is_fixed_expense")).toString() +
                        QStringLiteral(", fixed_expense_id=") + row->value(QStringLiteral("fixed_expense_id")).toString());
    Expense expense = Expense::fromMap(*row);
    log::info(kExpenseQueriesTag, prefix + QStringLiteral(" PARSED: isFixedExpense=") +
                        (expense.isFixedExpense ? QStringLiteral("true") : QStringLiteral("false")) +
                        QStringLiteral(", fixedExpenseId=") + expense.fixedExpenseId.value_or(QStringLiteral("null")));
    return expense;
}

QList<Expense> ExpenseDataSource::getByCategoryId(const QString& categoryId) {
    return readExpenses(*database(), QStringLiteral("categoryId = ? AND deleted_at IS NULL"), {categoryId});
}

std::optional<ExpenseDateRange> ExpenseDataSource::getExpenseDateRange(bool excludeBudgetExcluded) {
    // Each end walks idx_expenses_date from its side and stops at the first
    // row that counts; MIN and MAX under the same filter would read them all.
    // Both ends come in one statement, the span being read on every change.
    static const QString counted = QStringLiteral(" FROM expenses WHERE date IS NOT NULL AND deleted_at IS NULL");
    static const QString countedInBudget = counted + QStringLiteral(" AND is_excluded_from_budget = 0");
    static const auto bothEnds = [](const QString& where) -> QString {
        return QStringLiteral("SELECT (SELECT date") + where + QStringLiteral(" ORDER BY date ASC LIMIT 1), (SELECT date") + where +
               QStringLiteral(" ORDER BY date DESC LIMIT 1)");
    };
    static const QString allSql = bothEnds(counted);
    static const QString inBudgetSql = bothEnds(countedInBudget);
    CachedStatement statement = database()->cached(excludeBudgetExcluded ? inBudgetSql : allSql);
    if (!statement->step() || statement->columnType(0) == Statement::ColumnType::Null) return std::nullopt;
    const qint64 first = statement->columnInt64(0);
    const qint64 last = statement->columnType(1) == Statement::ColumnType::Null ? first : statement->columnInt64(1);
    return ExpenseDateRange{QDateTime::fromMSecsSinceEpoch(last), QDateTime::fromMSecsSinceEpoch(first)};
}

QStringList ExpenseDataSource::suggestStores(const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) return {};
    // Cached: it runs on every keystroke of the store field. The answer of
    //   SELECT store FROM expenses WHERE deleted_at IS NULL AND TRIM(store) != '' AND store LIKE ?2
    //   GROUP BY store ORDER BY MAX(date) DESC LIMIT ?3
    // (whose ties come in descending store order) without reading every row
    // that begins with the prefix: the live-store index is walked one
    // distinct store at a time. The stores LIKE takes for the prefix are one
    // run of that index (its NOCASE folds as LIKE does), starting at the
    // first store not below the prefix; each gets its latest date by a seek.
    CachedStatement statement = database()->cached(QStringLiteral(
        "WITH RECURSIVE stores(store) AS ("
        " SELECT (SELECT store FROM expenses WHERE deleted_at IS NULL AND store COLLATE NOCASE >= ?1"
        " ORDER BY store COLLATE NOCASE, store LIMIT 1)"
        " UNION ALL"
        " SELECT COALESCE("
        "(SELECT e.store FROM expenses AS e WHERE e.deleted_at IS NULL AND e.store COLLATE NOCASE = stores.store"
        " AND e.store > stores.store ORDER BY e.store COLLATE NOCASE, e.store LIMIT 1),"
        " (SELECT e.store FROM expenses AS e WHERE e.deleted_at IS NULL AND e.store COLLATE NOCASE > stores.store"
        " ORDER BY e.store COLLATE NOCASE, e.store LIMIT 1))"
        " FROM stores WHERE stores.store LIKE ?2 ESCAPE '\\')"
        " SELECT store FROM stores WHERE store LIKE ?2 ESCAPE '\\' AND TRIM(store) != ''"
        " ORDER BY (SELECT MAX(e.date) FROM expenses AS e WHERE e.deleted_at IS NULL"
        " AND e.store COLLATE NOCASE = stores.store AND e.store = stores.store) DESC, store DESC LIMIT ?3"));
    statement->bindAll({trimmed, prefixPattern(trimmed), 5});
    QStringList stores;
    while (statement->step()) stores.append(statement->columnText(0));
    return stores;
}

QList<CategoryBucketSum> ExpenseDataSource::getCategorySumsByBuckets(const QList<ExpenseDateBucket>& buckets) {
    return CategoryBucketSumQuery::read(*database(), buckets);
}

}  // namespace quillet
