#pragma once

#include "models/expense.h"
#include "platform/state/provider.h"

#include <QList>
#include <QObject>

#include <variant>

namespace quillet {

class ExpenseRepository;

// Reload the list, showing the loading state first.
struct LoadExpenses {};
// Reload the list in place, keeping what is shown until the new list is in.
struct RefreshExpenses {};
using ExpenseListIntent = std::variant<LoadExpenses, RefreshExpenses>;

struct ExpenseListUiState {
    bool isLoading = true;
    QList<Expense> expenses;    // this calendar month's, newest first
    QString errorMessage;       // empty unless the last load failed
};

// The expenses tab's list of the current month. The full list (filters,
// months, search) replaces this one; the intents stay.
class ExpenseListViewModel : public QObject {
    Q_OBJECT
public:
    explicit ExpenseListViewModel(std::shared_ptr<ExpenseRepository> repository, QObject* parent = nullptr);

    const ExpenseListUiState& state() const { return _state; }
    void onIntent(const ExpenseListIntent& intent);

Q_SIGNALS:
    void stateChanged();

private:
    void load(bool showLoading);
    void setState(ExpenseListUiState state);

    std::shared_ptr<ExpenseRepository> _repository;
    ExpenseListUiState _state;
};

extern const Provider<ExpenseListViewModel> expenseListViewModelProvider;

}  // namespace quillet
