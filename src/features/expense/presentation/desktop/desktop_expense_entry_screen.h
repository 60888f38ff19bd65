#pragma once

#include "features/batch/domain/duplicate_check_result.h"
#include "features/expense_image/data/photo_memo_drafts.h"
#include "features/expense/domain/expense_ledger_move_policy.h"
#include "models/parsed_expense_data.h"
#include "features/expense/presentation/desktop_expense_entry_rules.h"
#include "features/expense/presentation/expense_entry_intent.h"
#include "features/expense/presentation/expense_entry_ui_state.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/shared_ledger/domain/shared_category.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"

#include <QDateTime>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <map>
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
class DesktopReceiptPreviewPanel;
class ExpenseEntryDialogFrame;
class DesktopExpenseOverlayController;
class ExpenseEntryViewModel;
class ProviderContainer;
class ProgressSpinner;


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
// after the same-day duplicate check, or a new shared-ledger expense (one row
// or an instalment series) itself; updates an opened one or moves it to
// another ledger; pays off or deletes it (with its instalment series or fixed
// expense where that applies) and hands a corrected queue item back to the
// queue. A receipt image dropped on a new entry is read by the AI service and
// fills the form.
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
    bool isSavingShared() const { return _isSavingShared; }
    bool isMovingLedger() const { return _isMovingLedger; }
    bool isAnalyzing() const { return _isAnalyzing; }
    bool isDragHovering() const { return _isDragHovering; }
    const std::optional<QString>& droppedImagePath() const { return _droppedImagePath; }
    const LedgerRef& ledger() const { return _ledger; }
    const std::optional<LedgerRef>& sourceLedger() const { return _sourceLedger; }
    const std::optional<QString>& sharedInstallmentGroupId() const { return _sharedInstallmentGroupId; }
    QWidget* dropOverlay() const { return _dropOverlay; }
    DesktopReceiptPreviewPanel* previewPanel() const { return _previewPanel; }
    const ExpenseEntryUiState& state() const;
    bool hasUnsavedInput() const;
    DesktopExpenseFormPanel* formPanel() const { return _formPanel; }
    QPushButton* saveButton() const { return _saveButton; }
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

    // Receipts: only a new entry outside the queue takes dropped files.
    bool acceptsReceiptDrops() const;
    QCoro::Task<void> analyzeReceiptImage(QString path);
    QCoro::Task<void> applyParsedData(ParsedExpenseData data);
    std::optional<QString> findCategoryIdByName(const QString& name) const;

    // Ledgers: the user's shared groups as loaded now, names, the signed-in
    // user and the payment method a save may carry into `_ledger`.
    QList<SharedLedgerGroup> knownGroups() const;
    QString ledgerDisplayName(const LedgerRef& ledger) const;
    std::optional<QString> currentUserId() const;
    std::optional<QString> paymentMethodIdForSave(const ExpenseEntryReady& form) const;
    bool isLedgerMovePending() const { return _sourceLedger && !(_ledger == *_sourceLedger); }
    // Why the ledger field is locked, or none.
    std::optional<ExpenseLedgerMoveBlock> syncLedgerMoveBlock(const ExpenseEntryReady& form) const;
    QCoro::Task<void> onLedgerSelected(LedgerRef target);
    QCoro::Task<void> showLedgerMoveBlocked(ExpenseLedgerMoveBlock block);
    // The group's categories as loaded now; none while they load or failed.
    std::optional<QList<SharedCategory>> loadedSharedCategories(const QString& groupId) const;
    // The category chosen on the form, for the ledger it was chosen in.
    void rememberCategory(const QString& categoryId) { _categoryByLedger[_ledger] = categoryId; }

    // Instalments.
    QCoro::Task<void> onInstallmentChipTapped();
    QCoro::Task<void> showInstallmentPicker();
    QCoro::Task<void> handleEarlyPayoff();
    QCoro::Task<void> completeEarlyPayoff();

Q_SIGNALS:
    // The screen asked to be closed with this result (after a save, a
    // delete, a confirmed close).
    void closeRequested(const QVariant& result);
    void rendered();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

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
    // Attaches the draft photos to a saved expense of `ledger`; a photo that
    // fails stays a draft with its file.
    QCoro::Task<PhotoMemoCommitResult> commitDrafts(LedgerRef ledger, std::optional<QString> cloudId);
    void saveToQueue(const ExpenseEntryReady& form);
    void setSavingShared(bool saving);
    // Runs while the caller holds the busy flag of the shared save.
    QCoro::Task<void> saveSharedExpense(ExpenseEntryReady form);
    QCoro::Task<std::optional<DuplicateCheckResult>> checkSharedDuplicate(ExpenseEntryReady form);
    // True when every draft photo was attached.
    QCoro::Task<bool> commitDraftMemoPhotosShared(std::optional<QString> expenseCloudId, QString groupId);
    QCoro::Task<std::optional<QString>> matchCategoryByName(QString categoryId, LedgerRef from, QList<Category> categories,
                                                            LedgerRef to);
    QCoro::Task<ExpenseLedgerMoveVerdict> evaluateLedgerMove(LedgerRef target, ExpenseEntryReady form);
    QCoro::Task<void> confirmAndMoveLedger(ExpenseEntryReady form);
    QCoro::Task<void> executeLedgerMove(ExpenseEntryReady form);
    QCoro::Task<bool> askYesNo(QString name, QString title, QString body, QString yesKey, QString yesText);
    void renderDropOverlay();
    void renderPreview();
    void setAnalyzing(bool analyzing);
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
    bool _isSavingShared = false;
    bool _isMovingLedger = false;
    bool _isAnalyzing = false;
    bool _isDragHovering = false;
    bool _initialAnalysisStarted = false;
    std::optional<QString> _sharedInstallmentGroupId;
    std::map<LedgerRef, QString> _categoryByLedger;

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
    QWidget* _readyPage;
    DesktopReceiptPreviewPanel* _previewPanel;
    QWidget* _dropOverlay;
};

}  // namespace quillet
