/*
 * Supplies the answers of a repository that implements `save` alone. Updates, deletes and plain
 * reads fail with their operation's prefix, while the lighter, size-hinted and coroutine variants
 * forward to a plainer sibling through virtual dispatch, so a store that overrides the sibling
 * gets them working too. getDateRange() and the amount-filtered dedup read work their result out
 * of such a sibling and pass its failure on unchanged. The read marks and the import save never
 * fail: they give the answer that makes the caller read again or count the rows as not stored.
 */
#include "features/income/domain/income_repository.h"

#include <qcoro/qcorotask.h>

#include <algorithm>

namespace quillet {

namespace {

// The returned Failure converts to whichever Result type the calling method declares. The text is
// joined as it is, so the prefix has to bring its own colon and space.
Failure unreadable(const char* prefix) {
    return Failure(QString::fromLatin1(prefix) + QStringLiteral("incomes are not stored here"));
}

}  // namespace

Result<void> IncomeRepository::update(const Income&) { return unreadable("Failed to update income: "); }

Result<bool> IncomeRepository::updateLive(const Income&) { return unreadable("Failed to update income: "); }

Result<void> IncomeRepository::remove(const QString&) { return unreadable("Failed to delete income: "); }

Result<std::optional<Income>> IncomeRepository::getById(const QString&) { return unreadable("Failed to load income: "); }

Result<QList<Income>> IncomeRepository::getAll() { return unreadable("Failed to load incomes: "); }

// A store that overrides getAll() alone returns complete incomes here, more than the caller needs
// but never less.
Result<QList<Income>> IncomeRepository::getAllAmounts() { return getAll(); }

Result<QList<Income>> IncomeRepository::getAmountsByDateRange(const QDateTime& start, const QDateTime& end) {
    return getByDateRange(start, end);
}

// The count is a hint for reserving memory, so dropping it changes no result.
Result<QList<Income>> IncomeRepository::getAmountsByDateRange(const QDateTime& start, const QDateTime& end, qsizetype) {
    return getAmountsByDateRange(start, end);
}

Result<QList<Income>> IncomeRepository::getByDateRange(const QDateTime&, const QDateTime&) {
    return unreadable("Failed to load incomes: ");
}

std::optional<TableReadMark> IncomeRepository::datedReadMark() { return std::nullopt; }

// False is the cautious answer: true would let a caller keep rows that have since changed.
bool IncomeRepository::datedRowsUntouched(const TableReadMark&, const TableReadMark&, qint64, qint64) { return false; }

Result<QList<Income>> IncomeRepository::getByMonth(int, int) { return unreadable("Failed to load monthly incomes: "); }

Result<bool> IncomeRepository::hasAny() { return unreadable("Failed to check incomes: "); }

Result<std::optional<ExpenseDateRange>> IncomeRepository::getDateRange() {
    const Result<QList<Income>> incomes = getAll();
    if (incomes.isFailure()) return incomes.failure();
    // An empty list has to leave here, because minmax_element would return the end iterator twice
    // and both are dereferenced below.
    if (incomes.value().isEmpty()) return Success<std::optional<ExpenseDateRange>>{std::nullopt};
    const auto [earliest, latest] = std::minmax_element(incomes.value().begin(), incomes.value().end(),
                                                        [](const Income& a, const Income& b) { return a.date < b.date; });
    // The later date goes in first: incomes dated 1000, 5000 and 3000 ms give 5000, then 1000. A
    // single income fills both ends.
    return Success<std::optional<ExpenseDateRange>>{
        ExpenseDateRange{QDateTime::fromMSecsSinceEpoch(latest->date), QDateTime::fromMSecsSinceEpoch(earliest->date)}};
}

Result<QList<Income>> IncomeRepository::search(const QDateTime&, const QDateTime&, const std::optional<QString>&,
                                               const std::optional<QStringList>&) {
    return unreadable("Failed to search incomes: ");
}

// Reports success with each position marked failed, so three incomes give the indexes 0, 1 and 2,
// and an empty list gives an empty report.
Result<IncomeBatchSaveReport> IncomeRepository::saveAllForImport(const QList<Income>& incomes) {
    IncomeBatchSaveReport report;
    for (int index = 0; index < incomes.size(); ++index) report.failedIndexes.insert(index);
    return Success<IncomeBatchSaveReport>{report};
}

Result<QSet<QString>> IncomeRepository::getExistingIdsForImport(const QStringList&) {
    return unreadable("Failed to check existing income ids: ");
}

Result<QList<IncomeImportDedupRow>> IncomeRepository::getContentRowsForImportDedup(qint64, const QStringList&, qint64) {
    return unreadable("Failed to load income content rows for dedup: ");
}

Result<int> IncomeRepository::deleteAllForImportUndo(const QStringList&) { return unreadable("Failed to undo income import: "); }

Result<QList<IncomeImportDedupRow>> IncomeRepository::getContentRowsOfAmountsForImportDedup(qint64 startMs, const QStringList& sources,
                                                                                           qint64 endMs,
                                                                                           const std::function<bool(double)>& keepAmount) {
    Result<QList<IncomeImportDedupRow>> read = getContentRowsForImportDedup(startMs, sources, endMs);
    if (read.isFailure()) return read;
    QList<IncomeImportDedupRow> rows = std::move(read).value();
    // keepAmount must hold a callable once there are rows, since calling an empty std::function
    // throws.
    rows.removeIf([&](const IncomeImportDedupRow& row) { return !keepAmount(row.amount); });
    return Success<QList<IncomeImportDedupRow>>{std::move(rows)};
}

// The list is taken by value because a coroutine's reference parameter could outlive what it
// refers to. This default does its work on the caller's thread.
QCoro::Task<Result<IncomeBatchSaveReport>> IncomeRepository::saveAllForImportOffTheWindow(QList<Income> incomes) {
    co_return saveAllForImport(incomes);
}

QCoro::Task<Result<QSet<QString>>> IncomeRepository::getExistingIdsForImportOffTheWindow(QStringList ids) {
    co_return getExistingIdsForImport(ids);
}

QCoro::Task<Result<QList<IncomeImportDedupRow>>> IncomeRepository::getContentRowsOfAmountsForImportDedupOffTheWindow(
    qint64 startMs, QStringList sources, qint64 endMs, std::function<bool(double)> keepAmount) {
    co_return getContentRowsOfAmountsForImportDedup(startMs, sources, endMs, keepAmount);
}

}  // namespace quillet
