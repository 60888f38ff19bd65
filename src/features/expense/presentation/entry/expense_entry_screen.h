#pragma once

#include "features/batch/domain/batch_image_item.h"
#include "features/expense_image/data/photo_memo_drafts.h"
#include "features/expense/presentation/entry/expense_entry_form_rules.h"
#include "features/expense/presentation/entry/shared_entry_host.h"
#include "features/expense/presentation/entry_amount_keypad.h"
#include "features/expense/presentation/expense_entry_parsed_data.h"
#include "features/expense/presentation/expense_entry_screen_inputs.h"
#include "features/expense/presentation/expense_entry_ui_state.h"
#include "features/payment_method/domain/payment_method_resolver.h"
#include "features/payment_method/domain/payment_method_scope_key.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quillet {

class EntryCheckRow;
class EntryFieldRow;
class EntryLedgerField;
class EntrySaveActions;
class EntrySourcesSection;
class EntryStepController;
class ExpenseEntryLedgerMoves;
class ExpenseEntryLedgerSelector;
class SharedExpenseEntrySession;
class ExpenseAttachmentSection;
class ExpenseEntryViewModel;
class ProviderContainer;
class PurchaseItemEditor;
class UnitPriceValue;

// The single-expense entry form of the compact, touch-style layout: a card
// of field rows, the purchase items below it, and at most one input aid at a
// time (a category, payment-method or ledger panel, the amount or unit-price
// keypad, or the keyboard of a text field). It renders the entry view
// model's state and sends it intents; the view model checks and saves.
//
// The screen writes the main ledger itself; the shared-ledger side (loading,
// saving and deleting a shared expense, moves between ledgers, the ledger
// row and panel) lives in its own classes, which reach the form through
// SharedEntryHost. Receipt sources and queue-edit mode plug into the marked
// seams below.
class ExpenseEntryScreen : public QWidget, private SharedEntryHost {
    Q_OBJECT
public:
    ExpenseEntryScreen(ProviderContainer& container, ExpenseEntryScreenInputs inputs, QWidget* parent = nullptr);
    ~ExpenseEntryScreen() override;

    const ExpenseEntryScreenInputs& inputs() const { return _inputs; }
    ExpenseEntryViewModel& viewModel() const { return *_viewModel; }
    EntryStepController& steps() const { return *_steps; }
    const LedgerRef& ledger() const { return _ledger; }
    const EntryAmountKeypad& amountKeypad() const { return _amountKeypad; }
    const EntryUnitPriceKeypad& unitPriceKeypad() const { return _unitPriceKeypad; }
    const PhotoMemoDrafts& draftMemoPhotos() const { return _drafts; }
    QLineEdit* storeField() const { return _storeField; }
    QPlainTextEdit* memoField() const { return _memoField; }

    // How the screen leaves with its result (false from the close icon, true
    // after a save). By default its navigator pops it.
    void setCloseHandler(std::function<void(const QVariant&)> onClose) { _onClose = std::move(onClose); }

    // What the rows, panels and keys do, also for tests.
    void startEditing(int step, std::optional<qint64> currentAmount = std::nullopt);
    void pressAmountKey(const QString& key);
    void pressUnitPriceKey(const QString& key);
    void pickCategory(const QString& categoryId);
    void pickPaymentMethod(const std::optional<QString>& paymentMethodId);
    QCoro::Task<void> onSaveTapped();
    QCoro::Task<void> showInstallmentPicker();
    QCoro::Task<void> showDatePicker();
    QCoro::Task<void> showTimePicker();
    QCoro::Task<void> showPaymentDayPicker();
    QCoro::Task<void> handleEarlyPayoff();
    QCoro::Task<void> openCategorySettings();
    void closeWith(const QVariant& result);

    PurchaseItemEditor* purchaseItemEditor() const { return _purchaseItems; }
    EntrySourcesSection* sourcesSection() const { return _sourcesSection; }
    // The items handler: a price typed on the keypad and not yet confirmed
    // is committed first, then the items go to the view model.
    void handlePurchaseItemsChanged(QList<PurchaseItem> items);

    // The shared-ledger side, also for tests.
    SharedExpenseEntrySession& sharedSession() const { return *_shared; }
    ExpenseEntryLedgerMoves& ledgerMoves() const { return *_moves; }
    ExpenseEntryLedgerSelector& ledgerSelector() const { return *_ledgerSelector; }
    PhotoMemoDrafts& draftMemoPhotos() { return _drafts; }

Q_SIGNALS:
    void rendered();
    void closed(const QVariant& result);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- ParsedDataEntryHost ----
    ExpenseEntryViewModel& entryViewModel() override { return *_viewModel; }
    QObject* lifetime() override { return this; }
    void setStoreText(const QString& store) override;
    void setMemoText(const QString& memo) override;
    int activeStep() const override;
    void setActiveStep(int step) override;
    void setLedger(const LedgerRef& ledger) override;
    void rememberCategory(const LedgerRef& ledger, const QString& categoryId) override;
    void notifyLedgerFallbackOnce() override;
    std::optional<SharedLedgerAccessReady> routeAccess() const override { return _inputs.sharedAccess; }
    QCoro::Task<QList<SharedCategory>> sharedCategories(QString groupId) override;
    QDateTime parsedDateBase() const override;

    // ---- SharedEntryHost ----
    ProviderContainer& entryContainer() override { return _container; }
    QWidget* entryWidget() override { return this; }
    const ExpenseEntryScreenInputs& entryInputs() const override { return _inputs; }
    const LedgerRef& currentLedger() const override { return _ledger; }
    std::optional<QString> rememberedCategory(const LedgerRef& ledger) const override;
    void forgetCategory(const LedgerRef& ledger) override { _categoryIdByLedger.remove(ledger); }
    void setKeypadAmount(qint64 amount) override { _amountKeypad = EntryAmountKeypad::openedOn(amount); }
    void startEditingStep(int step) override { startEditing(step); }
    void clearTextFocus() override { removeTextFocus(); }
    void showEntryMessage(const QString& text, const QColor& background) override { showMessage(text, background); }
    void closeEntry(const QVariant& result) override { closeWith(result); }
    PhotoMemoDrafts& memoDrafts() override { return _drafts; }
    bool isProcessing() const override { return _isProcessing; }
    void setProcessing(bool processing) override { _isProcessing = processing; }
    void refresh() override { render(); }

    // ---- building ----
    void buildAppBar(QVBoxLayout* layout);
    QWidget* buildReadyPage();
    void buildFormRows(QVBoxLayout* card);
    void render();
    void renderRows(const ExpenseEntryReady& form);
    void renderPanel(const ExpenseEntryReady& form);
    QWidget* buildPanel(int step, const ExpenseEntryReady& form);
    QWidget* buildCategoryPanel(const ExpenseEntryReady& form);
    QWidget* buildPaymentMethodPanel(const ExpenseEntryReady& form);
    QWidget* buildUnitPricePanel();
    void renderAttachmentSection(const ExpenseEntryReady& form);
    double panelHeight() const;

    // ---- state listener and after-save work ----
    void onStateChanged();
    void onReady(const ExpenseEntryReady& form);
    void onSaved(const ExpenseEntrySaved& saved);
    QCoro::Task<void> showOnce(QString kind, std::function<QCoro::Task<void>()> dialog);
    QCoro::Task<void> showBudgetExclusionConfirmDialog(ExpenseEntryReady form);
    QCoro::Task<void> commitDraftMemoPhotos(qint64 savedExpenseId);
    void logPendingAiRecognitionSavedDecision();
    void logAiRecognitionAbandonedDecisionIfNeeded();
    BatchImageItem aiRecognitionItem(BatchImageStatus status) const;
    PaymentSourceType aiRecognitionSourceType() const;
    void switchDashboardToFirstTab();
    void saveToQueue(const ExpenseEntryReady& form);
    QCoro::Task<void> applyPurchaseItems(QList<PurchaseItem> items);
    // The queue-edit save bar over the page's bottom, and the room kept for it.
    void layoutQueueEditSaveBar();

    // ---- helpers ----
    const ExpenseEntryReady* ready() const;
    void send(ExpenseEntryIntent intent);
    entry_form::LedgerTarget ledgerTarget() const;
    std::optional<PaymentMethodScopeKey> paymentMethodScope() const;
    std::optional<PaymentMethodResolver> paymentMethodResolver() const;
    void startAtFirstStep();
    // Scrolls the active step's row into view once per change of step.
    void scheduleEnsureStepVisible();
    void removeTextFocus();
    void setAmountKeypad(EntryAmountKeypad keypad);
    bool editing(const ExpenseEntryReady& form) const;
    bool hasExistingInstallmentSeries(const ExpenseEntryReady& form) const;
    QCoro::Task<void> completeEarlyPayoff();
    QCoro::Task<void> showDeleteConfirmation();
    QCoro::Task<void> deleteInstallmentGroup(QString groupId);
    void showMessage(const QString& text, const QColor& background = {});
    void openIncomeTab();
    bool shouldShowEntryTypeTab() const;

    ProviderContainer& _container;
    const ExpenseEntryScreenInputs _inputs;
    std::shared_ptr<ExpenseEntryViewModel> _viewModel;
    EntryStepController* _steps = nullptr;
    ExpenseEntryParsedData _parsedData;
    std::function<void(const QVariant&)> _onClose;

    // The ledger written to, and the category last chosen in each ledger.
    LedgerRef _ledger;
    QMap<LedgerRef, QString> _categoryIdByLedger;
    bool _ledgerFallbackNoticeShown = false;

    EntryAmountKeypad _amountKeypad;
    EntryUnitPriceKeypad _unitPriceKeypad;
    PhotoMemoDrafts _drafts;

    // The listener's one-shot steps and open dialogs.
    bool _parsedDataApplied = false;
    bool _receiptPathApplied = false;
    bool _dateApplied = false;
    QSet<QString> _openDialogs;
    bool _closing = false;

    // The AI decision of this screen, reported once.
    std::optional<ParsedExpenseData> _pendingAiSavedData;
    std::optional<bool> _pendingAiWasEdited;
    bool _aiDecisionLogged = false;

    bool _isProcessing = false;      // an early payoff, a series delete, a duplicate check
    bool _resolverWasLoading = false;

    // ---- widgets ----
    QLabel* _title = nullptr;
    QWidget* _entryTypeTab = nullptr;
    QStackedWidget* _body = nullptr;
    QWidget* _loadingPage = nullptr;
    QWidget* _errorPage = nullptr;
    QLabel* _errorText = nullptr;
    QWidget* _readyPage = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _receiptSectionHost = nullptr;
    QWidget* _receiptSection = nullptr;
    EntryFieldRow* _dateRow = nullptr;
    QPushButton* _dateChip = nullptr;
    QPushButton* _timeChip = nullptr;
    EntryFieldRow* _paymentDayRow = nullptr;
    QLabel* _paymentDayText = nullptr;
    EntryFieldRow* _paymentMethodRow = nullptr;
    QLabel* _paymentMethodText = nullptr;
    EntryFieldRow* _categoryRow = nullptr;
    QLabel* _categoryText = nullptr;
    EntryFieldRow* _amountRow = nullptr;
    QLabel* _amountText = nullptr;
    QPushButton* _installmentChip = nullptr;
    QWidget* _installmentDetail = nullptr;
    QLabel* _installmentDetailText = nullptr;
    QPushButton* _payOffButton = nullptr;
    EntryFieldRow* _storeRow = nullptr;
    QLineEdit* _storeField = nullptr;
    EntryFieldRow* _memoRow = nullptr;
    QPlainTextEdit* _memoField = nullptr;
    QPushButton* _memoNewlineButton = nullptr;
    QWidget* _attachmentHost = nullptr;
    ExpenseAttachmentSection* _attachments = nullptr;
    EntryCheckRow* _fixedExpenseRow = nullptr;
    EntryCheckRow* _exclusionRow = nullptr;
    QWidget* _purchaseItemsCard = nullptr;
    PurchaseItemEditor* _purchaseItems = nullptr;
    UnitPriceValue* _unitPriceValue = nullptr;
    EntrySourcesSection* _sourcesSection = nullptr;
    QWidget* _queueEditSaveBar = nullptr;
    QWidget* _dateRowsHost = nullptr;
    QWidget* _originalTextHost = nullptr;
    QLabel* _errorBox = nullptr;
    QPushButton* _saveButton = nullptr;
    QWidget* _panelHost = nullptr;
    QWidget* _panel = nullptr;
    QString _panelKey;
    std::optional<int> _lastVisibleStep;

    // ---- the shared-ledger side ----
    std::unique_ptr<SharedExpenseEntrySession> _shared;
    std::unique_ptr<ExpenseEntryLedgerMoves> _moves;
    std::unique_ptr<ExpenseEntryLedgerSelector> _ledgerSelector;
    EntryLedgerField* _ledgerField = nullptr;
    QLabel* _authorLine = nullptr;
    EntrySaveActions* _saveActions = nullptr;
    void buildLedgerRow(QVBoxLayout* card);
    void buildAuthorLine(QVBoxLayout* card);
    QWidget* buildSaveActions(QWidget* parent);
    // In shared edit mode, until the edited expense is in the form: the
    // loading or the error page. False when the form can show.
    bool renderSharedLoad();
    void renderSharedRows(const ExpenseEntryReady& form);
    QString ledgerPanelKey() const;
    QCoro::Task<void> saveIntoSharedLedger();
};

}  // namespace quillet
