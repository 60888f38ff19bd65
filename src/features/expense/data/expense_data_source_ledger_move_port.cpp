/*
 * Backs the ledger-move port with the local expense store, wrapping data source calls so that
 * errors come back as results with a message prefix. A move stores its new row with
 * insertDeferred, keeps the returned local id, and later passes that id to publishDeferred or, to
 * roll back, to discardDeferred. The source row goes through the repository's ordinary remove
 * instead.
 */
#include "features/expense/data/expense_data_source_ledger_move_port.h"

#include "features/expense/data/expense_repository_failures.h"
#include "features/expense/data/expense_repository_impl.h"

namespace quillet {

using expense_repository::withTextStyle;

// Each null argument gets its own default; a default repository is not handed the data source
// passed here.
ExpenseDataSourceLedgerMovePort::ExpenseDataSourceLedgerMovePort(std::shared_ptr<ExpenseRepository> repository,
                                                                 std::shared_ptr<ExpenseDataSource> dataSource)
    : _dataSource(dataSource ? std::move(dataSource) : std::make_shared<ExpenseDataSource>()),
      _repository(repository ? std::move(repository) : std::make_shared<ExpenseRepositoryImpl>()) {}

QCoro::Task<Result<qint64>> ExpenseDataSourceLedgerMovePort::insertDeferred(Expense expense) {
    try {
        // Trimming serves the lookup only: a blank id counts as none, and the expense itself is
        // passed on unchanged.
        const QString cloudId = expense.cloudId.value_or(QString()).trimmed();
        if (!cloudId.isEmpty()) {
            // A retried move finds the row its first attempt wrote.
            if (const std::optional<qint64> existing = _dataSource->findActiveIdByCloudId(cloudId)) co_return Success<qint64>{*existing};
        }
        const qint64 id = co_await _dataSource->insertDeferred(std::move(expense));
        co_return Success<qint64>{id};
    } catch (...) {
        co_return expense_repository::textStyleFailure(QStringLiteral("Failed to prepare moved expense: "));
    }
}

Result<void> ExpenseDataSourceLedgerMovePort::publishDeferred(qint64 localId) {
    return withTextStyle(QStringLiteral("Failed to publish moved expense: "), [&] {
        _dataSource->publishDeferred(localId);
        // The wrapper carries a value, so Unit stands in for void and map drops it.
        return Unit{};
    }).map([](const Unit&) {});
}

Result<void> ExpenseDataSourceLedgerMovePort::discardDeferred(qint64 localId) {
    const Result<int> deleted = withTextStyle(QStringLiteral("Failed to discard moved expense: "),
                                              [&] { return _dataSource->hardDeleteDeferred(localId); });
    if (deleted.isFailure()) return deleted.failure();
    // Zero deleted rows means the id no longer exists, which a rollback reports as a failure.
    if (deleted.value() == 0) return Failure(QStringLiteral("Moved expense rollback found no row"));
    return ok();
}

Result<void> ExpenseDataSourceLedgerMovePort::softDelete(qint64 localId) { return _repository->remove(localId); }

// A missing row, a soft-deleted row and a null cloud id all give a successful nullopt.
Result<std::optional<QString>> ExpenseDataSourceLedgerMovePort::cloudIdOf(qint64 localId) {
    return withTextStyle(QStringLiteral("Failed to read expense cloud id: "), [&] { return _dataSource->cloudIdOf(localId); });
}

Result<std::optional<qint64>> ExpenseDataSourceLedgerMovePort::findActiveLocalIdByCloudId(const QString& cloudId) {
    return withTextStyle(QStringLiteral("Failed to look up moved expense: "), [&] { return _dataSource->findActiveIdByCloudId(cloudId); });
}

}  // namespace quillet
