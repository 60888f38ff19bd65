#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "widgets/sheet_frame.h"

#include <QDateTime>

#include <functional>
#include <memory>

class QLabel;
class QListView;

namespace quillet {

class BudgetRepository;
class CyclePickerListModel;
class CyclePickerState;
class ProgressSpinner;
class ProviderContainer;

// The sheet on which one cycle of the personal budget is picked: every
// cycle newest first, the cycle in progress badged, the caller's shown
// cycle marked. A pick calls `onSelected` and then closes the sheet.
class CyclePickerBottomSheet : public SheetFrame {
    Q_OBJECT

public:
    using OnSelected = std::function<void(const BudgetCycle&)>;

    CyclePickerBottomSheet(std::shared_ptr<BudgetRepository> budgets, QDateTime shownStart, OnSelected onSelected,
                           QWidget* parent);

    // Opens the sheet over `parent` and completes, without a value, once it
    // has closed; the choice reaches the caller only through `onSelected`.
    static QCoro::Task<void> present(QWidget* parent, ProviderContainer& container, QDateTime shownStart,
                                     OnSelected onSelected);

    CyclePickerState& state() const { return *_state; }
    CyclePickerListModel& model() const { return *_model; }
    QListView* list() const { return _list; }
    // What a tap on the tile of that row does.
    void pickRow(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void render();

    QDateTime _shownStart;
    OnSelected _onSelected;
    CyclePickerState* _state;
    CyclePickerListModel* _model;
    ProgressSpinner* _spinner;
    QLabel* _emptyText;
    QListView* _list;
    bool _picked = false;
};

}  // namespace quillet
