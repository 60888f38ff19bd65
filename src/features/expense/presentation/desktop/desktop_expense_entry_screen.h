#pragma once

#include "features/expense/data/photo_memo_drafts.h"
#include "features/expense/domain/parsed_expense_data.h"
#include "features/expense/presentation/desktop_expense_entry_rules.h"
#include "features/expense/presentation/expense_entry_intent.h"
#include "features/expense/presentation/expense_entry_ui_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QDateTime>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;

namespace quillet {

class DesktopExpenseFormPanel;
class ExpenseEntryDialogFrame;
class DesktopExpenseOverlayController;
class ExpenseEntryViewModel;
class ProviderContainer;
class ProgressSpinner;
struct DuplicateCheckResult;

// The parameters of the desktop entry screen, as the entry routes give them.
struct DesktopExpenseEntryArguments {
    std::optional<qint64> editExpenseId;    // "/expense/edit/:id"
    std::optional<qint64> detailExpenseId;  // "/expense/:id"
    std::optional<ParsedExpenseData> parsedData;
    std::optional<QString> imagePath;
    bool fromSharedImage = false;
    std::optional<QDateTime> date;
    std::optional<QString> sourceType;
    QVariant linkedSources;
    std::optional<QString> ocrText;
    std::optional<QString> notificationAppName;
    bool queueEditMode = false;
    std::optional<QString> batchItemId;
    std::optional<QDateTime> capturedAt;
    std::optional<LedgerRef> initialLedger;

    static DesktopExpenseEntryArguments fromMap(const QVariantMap& arguments);
    bool hasLinkedSources() const;
};

// The one desktop screen for a new expense, an expense shown read-only, an
// expense being edited and a receipt-queue item being corrected. It renders
// the entry form's state and sends it the user's edits; in the side panel it
// asks before closing over unsaved input. It saves a new personal expense
// after the same-day duplicate check, updates an opened one, deletes it (with
// its instalment series or fixed expense where that applies) and hands a
// corrected queue item back to the queue.
class DesktopExpenseEntryScreen : public QWidget {
    Q_OBJECT
public:
    DesktopExpenseEntryScreen(ProviderContainer& container, DesktopExpenseEntryArguments arguments,
                              DesktopExpenseOverlayController* overlayController = nullptr, QWidget* parent = nullptr);
    ~DesktopExpenseEntryScreen() override;

    const DesktopExpenseEntryArguments& arguments() const { return _arguments; }
    DesktopEntryMode mode() const;
    bool isOverlay() const { return _overlayController != nullptr; }
    bool isReadOnly() const { return _isDetailMode && !_hasStartedEditing; }
    bool hasStartedEditing() const { return _hasStartedEditing; }
    bool isProcessing() const { return _isProcessing; }
    const LedgerRef& ledger() const { return _ledger; }
    const ExpenseEntryUiState& state() const;
    bool hasUnsavedInput() const;
    DesktopExpenseFormPanel* formPanel() const { return _formPanel; }
    ExpenseEntryViewModel& viewModel() const { return *_viewModel; }
    const PhotoMemoDrafts& draftMemoPhotos() const { return _drafts; }
    void replaceDraftMemoPhotos(QStringList names) { _drafts.replace(std::move(names)); }

    // The user's actions, as the app bar, Escape and the barrier run them.
    QCoro::Task<void> onSaveTapped();
    QCoro::Task<void> requestClose();
    QCoro::Task<void> showDeleteConfirmDialog();
    void handleEscape();
    void markStartedEditing();
    void send(ExpenseEntryIntent intent);

    // Seams for the work that lands with the shared-ledger save and the
    // receipt drop: the shared path of a new entry, and the analysis of an
    // image the entry was opened with.
    void setSharedSave(std::function<QCoro::Task<void>(DesktopExpenseEntryScreen&, ExpenseEntryReady)> save) {
        _sharedSave = std::move(save);
    }

Q_SIGNALS:
    // The screen asked to be closed with this result (after a save, a
    // delete, a confirmed close).
    void closeRequested(const QVariant& result);
    void rendered();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onStateChanged();
    void render();
    void renderAppBar(const ExpenseEntryUiState& state);
    void runStartActions(const ExpenseEntryReady& form);
    void onSaved(const ExpenseEntrySaved& saved);
    void close(const QVariant& result);
    void installOverlayBindings();
    // Shows one of the screen's own dialogs; completes once its button acted.
    static QCoro::Task<> runDialog(ExpenseEntryDialogFrame* dialog);
    QCoro::Task<bool> confirmDiscardIfDirty();
    QCoro::Task<void> switchToIncome();
    QCoro::Task<void> showBudgetExclusionConfirmDialog(ExpenseEntryReady form);
    QCoro::Task<void> showUnlinkWarning();
    QCoro::Task<void> showInstallmentScope();
    QCoro::Task<bool> showDuplicateWarningDialog(DuplicateCheckResult result);
    QCoro::Task<void> commitDraftMemoPhotos(qint64 savedExpenseId);
    void saveToQueue(const ExpenseEntryReady& form);
    void showSnack(const QString& message, bool isError = false);
    void showSuccessSnack(const QString& message);
    void notifyDataChanged();

    // Delete flows.
    void deleteInstallmentGroup(QString groupId);
    void deleteExpenseAndFixedExpense(QString fixedExpenseId);
    void skipMonthAndDelete(QString fixedExpenseId);
    void deleteExpense();
    void showDeleteErrorSnackBar();
    std::optional<qint64> expenseId() const;
    void setProcessing(bool processing);

    ProviderContainer& _container;
    DesktopExpenseEntryArguments _arguments;
    DesktopExpenseOverlayController* _overlayController;  // the panel around the screen outlives it
    std::shared_ptr<ExpenseEntryViewModel> _viewModel;
    ExpenseEntryUiState _previous;

    bool _isEditMode = false;
    bool _isDetailMode = false;
    bool _hasStartedEditing = false;
    bool _controllersFilled = false;
    bool _parsedDataApplied = false;
    bool _initialImagePathSet = false;
    bool _initialDateApplied = false;
    bool _amountFocused = false;
    bool _isProcessing = false;
    bool _closing = false;
    bool _popGuardInstalled = false;
    LedgerRef _ledger;
    std::optional<LedgerRef> _sourceLedger;
    std::optional<QString> _droppedImagePath;
    PhotoMemoDrafts _drafts;
    bool _budgetExclusionDialogOpen = false;
    std::function<QCoro::Task<void>(DesktopExpenseEntryScreen&, ExpenseEntryReady)> _sharedSave;

    QLabel* _title;
    QToolButton* _closeButton;
    QWidget* _entryTypeTabs = nullptr;
    QHBoxLayout* _actions;
    QPushButton* _deleteButton;
    QPushButton* _saveButton;
    ProgressSpinner* _saveSpinner;
    QStackedWidget* _body;
    QWidget* _loadingPage;
    QWidget* _errorPage;
    QLabel* _errorMessage;
    DesktopExpenseFormPanel* _formPanel;
};

}  // namespace quillet
