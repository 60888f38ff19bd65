#include "features/expense/presentation/expense_list_view_model.h"

#include "features/expense/data/expense_repository_impl.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"

namespace quillet {

const Provider<ExpenseListViewModel> expenseListViewModelProvider{
    [](Ref& ref) { return std::make_shared<ExpenseListViewModel>(ref.read(expenseRepositoryProvider)); },
    QStringLiteral("expenseListViewModelProvider")};

ExpenseListViewModel::ExpenseListViewModel(std::shared_ptr<ExpenseRepository> repository, QObject* parent)
    : QObject(parent), _repository(std::move(repository)) {
    load(true);
}

void ExpenseListViewModel::onIntent(const ExpenseListIntent& intent) {
    load(std::holds_alternative<LoadExpenses>(intent));
}

void ExpenseListViewModel::load(bool showLoading) {
    if (showLoading) setState(ExpenseListUiState{true, {}, {}});
    const QDate today = Clock::current().today();
    const QDate first(today.year(), today.month(), 1);
    const auto result = _repository->getByDateRange(first.startOfDay(), first.addMonths(1).addDays(-1).startOfDay());
    if (result.isFailure()) {
        setState(ExpenseListUiState{false, _state.expenses, result.message()});
        return;
    }
    setState(ExpenseListUiState{false, result.value(), {}});
}

void ExpenseListViewModel::setState(ExpenseListUiState state) {
    _state = std::move(state);
    Q_EMIT stateChanged();
}

}  // namespace quillet
