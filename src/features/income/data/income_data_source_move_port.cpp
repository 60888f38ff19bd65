/*
 * Turns calls on the local income store into Results whose failures carry only text. Reads and the
 * soft delete go through the repository, which already answers with a Result, and are rewrapped
 * here; the deferred writes call the data source directly, can throw, and so pass through
 * portStep. A deferred income is inserted first and then published or discarded by its id.
 */
#include "features/income/data/income_data_source_move_port.h"

namespace quillet {

namespace {

// The prefix and the error's text; the port's failures carry no exception.
template <typename F>
Result<void> portStep(const char* prefix, F&& step) {
    try {
        step();
        return ok();
    } catch (...) {
        return Failure(QString::fromLatin1(prefix) + describeException(std::current_exception()));
    }
}

}  // namespace

IncomeDataSourceMovePort::IncomeDataSourceMovePort(IncomeDataSource dataSource) : _dataSource(dataSource), _repository(dataSource) {}

Result<std::optional<Income>> IncomeDataSourceMovePort::getById(const QString& incomeId) {
    Result<std::optional<Income>> found = _repository.getById(incomeId);
    // A new Failure built from the message alone leaves behind the exception that the repository
    // attached.
    if (found.isFailure()) return Failure(found.failure().message);
    return found;
}

Result<void> IncomeDataSourceMovePort::softDelete(const QString& incomeId) {
    const Result<void> deleted = _repository.remove(incomeId);
    if (deleted.isFailure()) return Failure(deleted.failure().message);
    return ok();
}

Result<void> IncomeDataSourceMovePort::insertDeferred(const Income& income) {
    return portStep("Failed to prepare moved income: ", [&] { _dataSource.insertDeferred(income); });
}

Result<void> IncomeDataSourceMovePort::publishDeferred(const QString& incomeId) {
    return portStep("Failed to publish moved income: ", [&] { _dataSource.publishDeferred(incomeId); });
}

Result<void> IncomeDataSourceMovePort::discardDeferred(const QString& incomeId) {
    int removed = 0;
    const Result<void> step = portStep("Failed to roll back moved income: ", [&] { removed = _dataSource.hardDeleteDeferred(incomeId); });
    // Checked before the count, because removed is still 0 after a throw and the real error would
    // otherwise be reported as a missing target.
    if (step.isFailure()) return step;
    if (removed == 0) return Failure(QStringLiteral("Rollback target missing"));
    return ok();
}

}  // namespace quillet
