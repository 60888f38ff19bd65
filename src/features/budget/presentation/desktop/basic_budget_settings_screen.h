#pragma once

#include "features/budget/presentation/basic_budget_form.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QWidget>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace quillet {

class BudgetModeSegment;
class BudgetSettingsViewModel;
class BudgetStartDayPicker;
class CurrencyFormatter;
class ProviderContainer;

// The main budget of one ledger: the amount and how it is entered, the
// cycle start day and the counted categories, with previews of how they
// apply to the current cycle. The form is a working copy (BasicBudgetForm);
// Save hands it to the ledger's BudgetSettingsViewModel. Built for the
// personal ledger or a shared one; a read-only shared screen can edit the
// form but not save it, turn the budget off or change the categories.
class BasicBudgetSettingsScreen : public QWidget {
public:
    BasicBudgetSettingsScreen(ProviderContainer& container, LedgerRef ledger, QString ledgerName = {}, bool readOnly = false,
                              QWidget* parent = nullptr);
    ~BasicBudgetSettingsScreen() override;

    BudgetSettingsViewModel* viewModel() const { return _viewModel.get(); }
    // A shared ledger's right to manage can arrive after the screen opened
    // (the members load later); the form keeps what was typed.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return _readOnly; }
    const BasicBudgetForm& form() const { return _form; }
    bool isDirty() const { return _form.isDirty(); }
    // Called when the screen leaves outside a navigator (a navigator pops it).
    std::function<void()> onLeave;

    // The user's actions, each completing when its dialogs and saves are done.
    QCoro::Task<void> handleClose();
    QCoro::Task<void> onSavePressed();
    QCoro::Task<void> onClearBudgetTapped();
    QCoro::Task<void> onAmountTapped();
    QCoro::Task<void> onCalculatorTapped();
    QCoro::Task<void> onCategoryFilterTapped();
    QCoro::Task<void> showGuide();
    void setInputMode(BudgetAmountInputMode mode);
    void setStartDay(int startDay, bool useLastDayOfMonth);
    void setCurrentAmount(qint64 amount);

    QPushButton* saveButton() const { return _save; }
    QPushButton* clearLink() const { return _clear; }
    QPushButton* categoryTile() const { return _categoryTile; }
    QPushButton* amountBox() const { return _amountBox; }
    QPushButton* calculatorButton() const { return _calculator; }
    BudgetModeSegment* modeSegment() const { return _modeSegment; }
    BudgetStartDayPicker* startDayPicker() const { return _startDayPicker; }
    QWidget* summaryHolder() const { return _summaryHolder; }
    QWidget* previewLines() const { return _previewLines; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildCurrentCycleCard(QWidget* parent);
    QWidget* buildCycleSettingsCard(QWidget* parent);
    void render();
    void renderForm();
    void onStateChanged();
    void maybeShowGuide(const BudgetSettingsLoaded& loaded);
    void invalidateCycleAwareProviders();
    void leave();
    qint64 spentBeforeToday() const;

    ProviderContainer& _container;
    LedgerRef _ledger;
    QString _ledgerName;
    bool _readOnly;
    std::shared_ptr<BudgetSettingsViewModel> _viewModel;
    std::shared_ptr<const CurrencyFormatter> _formatter;
    BasicBudgetForm _form;
    bool _reinitPending = false;
    bool _guideDone = false;
    bool _guardInstalled = false;

    QStackedLayout* _pages = nullptr;
    QWidget* _loading = nullptr;
    QWidget* _error = nullptr;
    QLabel* _errorText = nullptr;
    QWidget* _formPage = nullptr;
    BudgetModeSegment* _modeSegment = nullptr;
    QPushButton* _amountBox = nullptr;
    QLabel* _amountCaption = nullptr;
    QLabel* _amountValue = nullptr;
    QPushButton* _calculator = nullptr;
    BudgetStartDayPicker* _startDayPicker = nullptr;
    QPushButton* _categoryTile = nullptr;
    QLabel* _categoryLabel = nullptr;
    QWidget* _categoryIcons = nullptr;
    QWidget* _previewLines = nullptr;
    QWidget* _summaryHolder = nullptr;
    QLabel* _ledgerNote = nullptr;
    QPushButton* _clear = nullptr;
    QWidget* _bottomBar = nullptr;
    QPushButton* _save = nullptr;
};

}  // namespace quillet
