#pragma once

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

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace quillet {

class DesktopEntryErrorBox;
class DesktopFieldButton;
class EntrySuggestionAnchor;
class EntryTypeTabBar;
class ExpenseSaveButtonLabel;
class IncomeEntryViewModel;
class ProgressSpinner;
class ProviderContainer;

// The side-panel form for a new income or a personal income being edited.
// It renders its own entry form's state and sends it the user's edits; it
// saves, deletes, moves an edited income to another ledger through the move
// flow, switches a new entry to the expense form, and asks before typed
// input is dropped. The page closes with false (closed), true (saved or
// deleted) or "moved".
class DesktopIncomeEntryScreen : public QWidget {
    Q_OBJECT
public:
    // `arguments`: "incomeId" (the edit route's id), "date" (a new income's day).
    DesktopIncomeEntryScreen(ProviderContainer& container, const QVariantMap& arguments, QWidget* parent = nullptr);
    ~DesktopIncomeEntryScreen() override;

    bool isEditMode() const { return _incomeId.has_value(); }
    const IncomeEntryUiState& state() const;
    bool hasUnsavedInput() const;
    const LedgerRef& selectedLedger() const { return _selectedLedger; }
    bool isLedgerMovePending() const { return _originalLedger && !(*_originalLedger == _selectedLedger); }
    bool isMoveInProgress() const { return _moveInProgress; }
    QList<SharedLedgerGroup> knownGroups() const;

    // The user's actions, as the buttons, Escape and the tab bar run them.
    QCoro::Task<void> requestClose();
    QCoro::Task<void> onSaveTapped();
    QCoro::Task<void> onLedgerSelected(LedgerRef target);
    QCoro::Task<void> confirmDelete();
    QCoro::Task<void> switchToExpense();
    QCoro::Task<void> showDatePicker();
    QCoro::Task<void> showTimePicker();

    // The personal store's earlier sources that begin with `typed`.
    static QStringList fetchSourceSuggestions(const QString& typed);

Q_SIGNALS:
    // The page asked to close with this result.
    void closeRequested(const QVariant& result);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void send(IncomeEntryIntent intent);
    void onStateChanged();
    void render();
    void renderAppBar(const IncomeEntryUiState& current);
    void renderForm(const IncomeEntryReady& form);
    void renderLedgerRow();
    void renderCategories(const IncomeEntryReady& form);
    void fillOnce(const IncomeEntryReady& form);
    void onSaved(const IncomeEntrySaved& saved);
    void close(const QVariant& result);
    QCoro::Task<bool> confirmDiscardIfDirty();
    QCoro::Task<void> confirmAndMoveLedger();
    const IncomeEntryReady* ready() const;

    ProviderContainer& _container;
    std::optional<QString> _incomeId;
    std::optional<QDateTime> _initialDate;
    std::shared_ptr<IncomeEntryViewModel> _viewModel;

    bool _filled = false;
    LedgerRef _selectedLedger = LedgerRef::personal();
    std::optional<LedgerRef> _originalLedger;
    bool _moveInProgress = false;
    bool _moveRequested = false;
    bool _closing = false;
    bool _popGuardInstalled = false;
    bool _fillingTexts = false;
    bool _amountFocused = false;
    QString _ledgerKey;
    QStringList _categoryKeys;

    QLabel* _title;
    QToolButton* _closeButton;
    QPushButton* _deleteButton;
    QPushButton* _saveButton;
    ProgressSpinner* _saveSpinner;
    ExpenseSaveButtonLabel* _moveLabel = nullptr;
    std::optional<QString> _shownMoveTarget;
    EntryTypeTabBar* _tabBar = nullptr;
    QStackedWidget* _body;
    QWidget* _loadingPage;
    QWidget* _errorPage;
    QLabel* _errorPageText;
    QWidget* _formPage;
    QWidget* _ledgerRow;
    QVBoxLayout* _ledgerSlot;
    DesktopFieldButton* _dateButton;
    DesktopFieldButton* _timeButton;
    QComboBox* _category;
    QLineEdit* _amount;
    QLabel* _amountSuffix;
    QLineEdit* _source;
    EntrySuggestionAnchor* _sourceSuggestions;
    QPlainTextEdit* _memo;
    DesktopEntryErrorBox* _errorBox;
};

}  // namespace quillet
