#pragma once

#include "features/expense/presentation/entry_amount_keypad.h"
#include "features/income/presentation/income_entry_intent.h"
#include "features/income/presentation/income_entry_ui_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QDateTime>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace quillet {

class EntryFieldRow;
class EntryLedgerField;
class EntryStepController;
class IncomeEntryViewModel;
class ProgressSpinner;
class ProviderContainer;

// The full-page form for an income of a shared ledger (or, after a switch,
// the personal one). In place of the system keyboard it shows one bottom
// panel at a time: the categories, the amount keypad or the ledgers; source
// and memo are typed. It sends the user's input to its own entry form and
// closes with false (closed), true (saved or deleted) or "moved".
class IncomeEntryScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelHeight = 280;

    // `arguments`: "incomeId" (edit), "date" (a new income's day),
    // "sharedGroupId" (the ledger the entry starts in; blank: the personal one).
    IncomeEntryScreen(ProviderContainer& container, const QVariantMap& arguments, QWidget* parent = nullptr);
    ~IncomeEntryScreen() override;

    bool isEditMode() const { return _incomeId.has_value(); }
    const IncomeEntryUiState& state() const;
    IncomeEntryViewModel& viewModel() const { return *_viewModel; }
    const LedgerRef& ledger() const { return _ledger; }
    bool isLedgerMovePending() const { return _openingLedger && !(*_openingLedger == _ledger); }
    QList<SharedLedgerGroup> knownGroups() const;
    EntryStepController& steps() const { return *_steps; }
    const EntryAmountKeypad& amountKeypad() const { return _keypad; }
    // The amount row's text: the expression being typed and its value, or the amount.
    QString amountDisplayText() const;

    // What the rows, panels and keys do, also for tests.
    void startEditing(int step);
    void pressAmountKey(const QString& key);
    void pickCategory(const QString& categoryId);
    void pickLedger(const LedgerRef& ledger);
    // Evaluates an expression still being typed into the amount.
    void confirmPendingExpression();
    QCoro::Task<void> onSaveTapped();
    QCoro::Task<void> confirmDelete();
    QCoro::Task<void> showAddCategoryDialog();
    QCoro::Task<void> showDatePicker();
    QCoro::Task<void> showTimePicker();
    void switchToExpense();

Q_SIGNALS:
    void closeRequested(const QVariant& result);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildForm();
    void send(IncomeEntryIntent intent);
    void onStateChanged();
    void render();
    void renderRows(const IncomeEntryReady& form);
    void renderSaveButton(const IncomeEntryReady& form);
    void renderBottomSlot(const IncomeEntryReady& form);
    QWidget* buildCategoryPanel(const IncomeEntryReady& form);
    void removeTextFocus();
    void openKeypadOn(qint64 formAmount);
    void applyAmount(qint64 amount);
    QCoro::Task<void> confirmAndMoveLedger();
    QCoro::Task<QStringList> fetchSourceSuggestions(QString query);
    void close(const QVariant& result);
    const IncomeEntryReady* ready() const;

    ProviderContainer& _container;
    std::optional<QString> _incomeId;
    std::optional<QDateTime> _initialDate;
    std::shared_ptr<IncomeEntryViewModel> _viewModel;
    EntryStepController* _steps = nullptr;

    LedgerRef _ledger;
    std::optional<LedgerRef> _openingLedger;
    EntryAmountKeypad _keypad;
    bool _prefilled = false;
    bool _moving = false;
    bool _moveRunning = false;
    bool _closing = false;
    bool _settingTexts = false;
    QString _panelKey;
    std::optional<QString> _shownMoveTarget;

    QStackedWidget* _body = nullptr;
    QWidget* _loadingPage = nullptr;
    QLabel* _errorText = nullptr;
    QWidget* _formPage = nullptr;
    EntryLedgerField* _ledgerField = nullptr;
    QPushButton* _dateChip = nullptr;
    QPushButton* _timeChip = nullptr;
    EntryFieldRow* _categoryRow = nullptr;
    QLabel* _categoryText = nullptr;
    EntryFieldRow* _amountRow = nullptr;
    QLabel* _amountText = nullptr;
    EntryFieldRow* _sourceRow = nullptr;
    QLineEdit* _sourceField = nullptr;
    EntryFieldRow* _memoRow = nullptr;
    QPlainTextEdit* _memoField = nullptr;
    QPushButton* _memoNewline = nullptr;
    QLabel* _errorLine = nullptr;
    QPushButton* _saveButton = nullptr;
    ProgressSpinner* _saveSpinner = nullptr;
    QWidget* _saveLabel = nullptr;
    QWidget* _bottomSlot = nullptr;
    QWidget* _panel = nullptr;
};

}  // namespace quillet
