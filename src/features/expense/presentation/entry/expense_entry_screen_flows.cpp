// The entry screen's flows: saving into the main ledger with its duplicate
// question, the state listener and what follows a save, the AI decision
// reports, the pickers and the instalment actions.

#include "features/expense/presentation/entry/expense_entry_screen.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/router/desktop_router.h"
#include "core/shell/shell_providers.h"
#include "core/utils/date_time_merge.h"
#include "features/batch/domain/ai_recognition_quality_logger.h"
#include "features/batch/domain/duplicate_detection_service.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/domain/expense_repository.h"
#include "features/expense/domain/parsed_expense_change.h"
#include "features/expense/presentation/entry/expense_duplicate_warning_dialog.h"
#include "features/expense/presentation/entry/expense_entry_ledger_moves.h"
#include "features/expense/presentation/entry/installment_picker_bottom_sheet.h"
#include "features/expense/presentation/desktop_expense_entry_rules.h"
#include "features/expense/presentation/entry_step_controller.h"
#include "features/expense/presentation/expense_entry_queue_edit.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "features/expense/presentation/widgets/expense_entry_dialogs.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "widgets/snack_message.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPointer>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

using namespace expense_entry;

namespace {

const QString kExpenseEntryScreenFlowsTag = QStringLiteral("ExpenseEntry");
// Background of the messages that confirm a finished save, payoff or deletion; other messages use
// the snack's own default or the danger colour.
const QColor kGreen(0x22, 0xC5, 0x5E);

// Shows a dialog with a date or time editor; true when the user chose OK.
QCoro::Task<bool> runPickerDialog(QDialog* dialog) {
    // The dialog is a child of the screen, so it can be destroyed while this coroutine waits. The
    // result is read only through the guarded pointer, and a dialog that is gone counts as not
    // accepted.
    QPointer<QDialog> alive(dialog);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    const bool accepted = alive && alive->result() == QDialog::Accepted;
    co_return accepted;
}

// Wraps an editor in a modal dialog with OK and Cancel. The caller keeps its own pointer to the
// editor, reads the value after runPickerDialog() returns, and must delete the dialog itself.
QDialog* pickerDialog(QWidget* parent, const QString& objectName, QWidget* editor) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    // The callers create the editor without a parent. From here the dialog owns it, so deleting
    // the dialog deletes the editor too.
    editor->setParent(dialog);
    layout->addWidget(editor);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // accept() and reject() both end in finished(), which wakes runPickerDialog(), and they leave
    // the result code that it compares with Accepted.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

}  // namespace

// Looks for the snack area on the top-level window first, because a message shown there can
// outlast this screen. Without a snack area the text is dropped. An invalid colour selects the
// snack's default look and duration.
void ExpenseEntryScreen::showMessage(const QString& text, const QColor& background) {
    QWidget* area = window() ? window() : this;
    if (SnackMessage* snack = SnackMessage::of(area)) {
        if (background.isValid()) snack->showMessage(text, 4000, background);
        else snack->showMessage(text);
    }
}

// The single way out of the screen. The closed signal is sent first; then a close callback, when
// one is set, takes the place of popping the navigator, so the result is not delivered by both.
void ExpenseEntryScreen::closeWith(const QVariant& result) {
    // Several paths can ask to close, among them a queued call after a save and a dialog's
    // dismissal. Only the first gets through, which prevents a second pop from removing the page
    // underneath.
    if (_closing) return;
    _closing = true;
    emit closed(result);
    if (_onClose) {
        _onClose(result);
        return;
    }
    if (Navigator* navigator = Navigator::of(this)) navigator->pop(result);
}

// ---- saving into the main ledger ----

QCoro::Task<void> ExpenseEntryScreen::onSaveTapped() {
    // The processing flag doubles as a tap guard: a second tap while the duplicate question is
    // open ends here.
    const ExpenseEntryReady* form = ready();
    if (!form || _isProcessing) co_return;
    // Queue editing is tested before the ledger, since a queue item may carry a shared ledger too.
    // saveToQueue() passes the ledger along and stores nothing, so neither a move nor a shared
    // save may start first.
    if (_inputs.queueEditMode) {
        saveToQueue(*form);
        co_return;
    }
    // A pending ledger change is carried out by the move itself, so it must be caught before the
    // ordinary save paths, which would write the form to the newly selected ledger instead.
    if (_moves->isPending()) {
        co_await _moves->confirmAndMove();
        co_return;
    }
    if (_ledger.isShared()) {
        co_await saveIntoSharedLedger();
        co_return;
    }
    // The question below suspends this coroutine, and the screen may be destroyed meanwhile.
    // Members may be touched afterwards only once this pointer has been tested.
    QPointer<ExpenseEntryScreen> self(this);
    _isProcessing = true;
    // The check is advisory: when it cannot be made, the save goes on, as in
    // a shared ledger, instead of stopping without a word.
    DuplicateCheckResult check;
    try {
        check = _container.read(duplicateDetectionServiceProvider)
                    ->checkDuplicate(form->date.toMSecsSinceEpoch(), form->store, double(form->amount));
    } catch (const std::exception& error) {
        log::info(kExpenseEntryScreenFlowsTag, QStringLiteral("Duplicate check failed, saving anyway: ") + QString::fromUtf8(error.what()));
    }
    if (check.isDuplicate) {
        const bool confirmed = co_await ExpenseDuplicateWarningDialog::ask(this, check);
        if (!self) co_return;
        // A declined question leaves the form as it is and clears the flag, so that the user can
        // correct the entry and tap save again.
        if (!confirmed) {
            _isProcessing = false;
            co_return;
        }
    }
    _isProcessing = false;
    // The form is fetched again because the view model may have published another state while the
    // question was open, and the earlier pointer may no longer refer to the current one.
    form = ready();
    if (!form) co_return;
    // The saved values are captured before the intent is sent: once the state becomes
    // ExpenseEntrySaved there is no ready form left to read them from. onSaved() reports this
    // snapshot, and a repeated attempt overwrites it.
    if (_inputs.aiRecognitionTraceId) {
        _pendingAiSavedData = entry_form::asParsedDraft(*form, ledgerTarget(), _inputs.parsedData);
        // With no recognised draft to compare with, the entry counts as edited. Otherwise it
        // counts as edited only when the form differs from the draft.
        _pendingAiWasEdited = !_inputs.parsedData || hasParsedExpenseChanged(*_inputs.parsedData, *_pendingAiSavedData);
    }
    co_await _viewModel->onIntent(SaveExpense{});
}

// ---- handing a queue item back ----

void ExpenseEntryScreen::saveToQueue(const ExpenseEntryReady& form) {
    // Without an item id the queue could not tell which item to correct, so the screen stays open
    // and nothing is handed back.
    if (!_inputs.batchItemId) {
        log::info(kExpenseEntryScreenFlowsTag, QStringLiteral("Error: batchItemId is null in queueEditMode"));
        return;
    }
    QueueEditEntryContext context;
    context.ledger = _ledger;
    context.parsedData = _inputs.parsedData;
    context.paymentMethods = paymentMethodResolver();
    // For a shared ledger, the categories are passed on only if the provider already holds them.
    // This does not wait for a load; the context field is simply left unset.
    if (_ledger.sharedGroupId) {
        const AsyncValue<QList<SharedCategory>> loaded = _container.read(sharedCategoriesRemoteProvider(*_ledger.sharedGroupId));
        if (loaded.hasValue()) context.loadedSharedCategories = *loaded;
    }
    // Nothing is stored: the queue applies the corrected draft to its item.
    closeWith(queueEditResult(*_inputs.batchItemId, queueEditEntryData(form, context)));
}

// ---- the state listener ----

void ExpenseEntryScreen::onStateChanged() {
    // Saved and ready states are acted on before the screen is drawn; other states are only drawn.
    // Intents sent from onReady() come back through here, so nested calls draw first and the outer
    // call draws last.
    const ExpenseEntryUiState& state = _viewModel->state();
    if (const auto* saved = std::get_if<ExpenseEntrySaved>(&state)) {
        onSaved(*saved);
    } else if (const ExpenseEntryReady* form = ready()) {
        onReady(*form);
    }
    render();
}

// Runs for every ready state, so everything in it must tolerate repetition: the arguments are
// guarded by one-shot flags and the dialogs by showOnce().
void ExpenseEntryScreen::onReady(const ExpenseEntryReady& form) {
    // The arguments apply once, at the first ready form. A draft that waits
    // before its date replaces the date argument; one that does not is
    // replaced by it.
    // Every intent sent here publishes a new state and comes back into this
    // listener, so the one-shot flags are all set before the first is sent.
    const bool applyParsed = !_parsedDataApplied && _inputs.parsedData;
    // A queue item's image is not sent as a receipt. In that mode the flag stays false, but the
    // mode test keeps the intent from being sent.
    const bool applyReceipt = !_receiptPathApplied && !_inputs.queueEditMode && _inputs.imagePath;
    const bool applyDate = !_dateApplied && _inputs.date;
    // Decides which date is sent last, since the last one stands. With a date argument of 3 May
    // and a draft dated 5 May, a draft that waits gets SelectDate for 3 May first and ends on 5
    // May; otherwise the draft is applied first and 3 May replaces its date.
    const bool parsedDateWins = applyParsed && ExpenseEntryParsedData::waitsBeforeItsDate(*_inputs.parsedData, form);
    // The flags are only ever raised here: the old value is kept when nothing is applied this
    // time, so an argument used once cannot overwrite what the user has typed since.
    _parsedDataApplied = _parsedDataApplied || applyParsed;
    _receiptPathApplied = _receiptPathApplied || applyReceipt;
    _dateApplied = _dateApplied || applyDate;
    if (applyDate && parsedDateWins) send(SelectDate{*_inputs.date});
    if (applyParsed) fireAndForget(_parsedData.apply(*_inputs.parsedData), kExpenseEntryScreenFlowsTag);
    if (applyReceipt) send(SetReceiptImagePath{*_inputs.imagePath});
    if (applyDate && !parsedDateWins) send(SelectDate{*_inputs.date});

    // The dialogs the form asks for: one of each kind at a time, however
    // many ready values arrive while it is open.
    if (form.showUnlinkFixedExpenseWarning) {
        // The warning flag remains set in each ready state until one of the two intents is
        // handled. The key keeps those repeats from stacking up dialogs.
        fireAndForget(showOnce(QStringLiteral("unlink"), [this]() -> QCoro::Task<void> {
                          const ExpenseEntryDialogs::Action onCancel = [this] { send(DismissUnlinkWarning{}); };
                          const ExpenseEntryDialogs::Action onConfirm = [this] { send(ConfirmUnlinkFixedExpense{}); };
                          co_await ExpenseEntryDialogs::showUnlinkFixedExpenseWarningDialog(this, onCancel, onConfirm);
                      }),
                      kExpenseEntryScreenFlowsTag);
    }
    if (form.showInstallmentScopeDialog) {
        fireAndForget(showOnce(QStringLiteral("scope"), [this]() -> QCoro::Task<void> {
                          // The scope choices call the view model directly, while the other two
                          // dialogs answer with intents.
                          const ExpenseEntryDialogs::Action onAll = [this] { _viewModel->confirmInstallmentScopeAll(); };
                          const ExpenseEntryDialogs::Action onCurrent = [this] { _viewModel->confirmInstallmentScopeCurrent(); };
                          co_await ExpenseEntryDialogs::showInstallmentScopeDialog(this, onAll, onCurrent);
                      }),
                      kExpenseEntryScreenFlowsTag);
    }
    if (form.showBudgetExclusionDialog) {
        // The form is captured by value because the reference belongs to a state that the next
        // intent can replace while the dialog is still open.
        fireAndForget(showOnce(QStringLiteral("exclusion"), [this, form]() -> QCoro::Task<void> {
                          co_await showBudgetExclusionConfirmDialog(form);
                      }),
                      kExpenseEntryScreenFlowsTag);
    }
}

// Runs the dialog coroutine unless one of the same kind is open. Both parameters are taken by
// value on purpose: the captures of a lambda coroutine live in its closure, so the closure must
// stay in this frame until the dialog has finished.
QCoro::Task<void> ExpenseEntryScreen::showOnce(QString kind, std::function<QCoro::Task<void>()> dialog) {
    if (_openDialogs.contains(kind)) co_return;
    _openDialogs.insert(kind);
    QPointer<ExpenseEntryScreen> self(this);
    co_await dialog();
    // Releasing the kind lets a later request open the dialog again. The set belongs to the
    // screen, so it is touched only if the screen survived the wait.
    if (self) self->_openDialogs.remove(kind);
}

QCoro::Task<void> ExpenseEntryScreen::showBudgetExclusionConfirmDialog(ExpenseEntryReady form) {
    using Style = ExpenseEntryDialogFrame::Style;
    // The name comes from the stored expense, not from the text in the form, which the user may
    // have changed. An entry without an original falls back to a general word.
    const QString store = form.originalExpense ? form.originalExpense->store
                                               : tr3(QStringLiteral("고정지출"), QStringLiteral("固定支出"), QStringLiteral("Fixed expense"));
    // The word follows the value about to be set, not the current one. For a store called Gym and
    // a pending value of true, the English text says that all expenses linked to "Gym" will be
    // excluded.
    const QString word = form.pendingBudgetExclusionValue ? tr3(QStringLiteral("제외"), QStringLiteral("除外"), QStringLiteral("excluded"))
                                                          : tr3(QStringLiteral("포함"), QStringLiteral("含む"), QStringLiteral("included"));
    auto* dialog = new ExpenseEntryDialogFrame(this, QStringLiteral("budgetExclusionDialog"));
    dialog->addTitle(tr3(QStringLiteral("고정지출 예산 설정 변경"), QStringLiteral("固定支出の予算設定変更"),
                         QStringLiteral("Fixed expense budget setting change")));
    dialog->addText(tr3(u'"' + store + QStringLiteral("\"에 연결된\n모든 지출 항목이\n월예산에서 ") + word + QStringLiteral("됩니다.\n\n저장 시 적용됩니다."),
                        QStringLiteral("「") + store + QStringLiteral("」に連結された\nすべての支出項目が\n月予算から") + word +
                            QStringLiteral("されます。\n\n保存時に適用されます。"),
                        QStringLiteral("All expenses linked to \"") + store + QStringLiteral("\"\nwill be ") + word +
                            QStringLiteral(" from the monthly budget.\n\nApplied on save.")));
    dialog->addButton(QStringLiteral("exclusionCancelButton"), tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
                      Style::plain, [this] { send(DismissBudgetExclusionDialog{}); });
    dialog->addButton(QStringLiteral("exclusionConfirmButton"), tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")),
                      Style::filled, [this] { send(ConfirmBudgetExclusionChange{}); });
    // The frame is not deleted by being closed, so it is released after finished(). The pointer
    // covers the case where its parent, the screen, took it down first.
    QPointer<ExpenseEntryDialogFrame> alive(dialog);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    if (alive) alive->deleteLater();
}

void ExpenseEntryScreen::onSaved(const ExpenseEntrySaved& saved) {
    // A saved state that arrives after closing has begun must not log, notify or show anything
    // again.
    if (_closing) return;
    // Reported before any closing, because this marks the decision as logged and so keeps the same
    // entry from being reported as abandoned later.
    logPendingAiRecognitionSavedDecision();
    // Runs on its own, so the user does not wait for the photos before the screen closes.
    fireAndForget(commitDraftMemoPhotos(saved.savedExpenseId), kExpenseEntryScreenFlowsTag);
    notifyExpenseDataChanged(_container);
    switchDashboardToFirstTab();
    // A plain save and a newly created fixed expense both need just a message. Any other
    // fixed-expense change has to be explained in a dialog first, and the screen then closes when
    // that dialog is dismissed.
    const auto* created = saved.fixedExpenseChange ? std::get_if<FixedExpenseCreated>(&*saved.fixedExpenseChange) : nullptr;
    if (!saved.fixedExpenseChange || created) {
        showMessage(created ? tr3(QStringLiteral("고정지출 등록 완료"), QStringLiteral("固定費の登録完了"), QStringLiteral("Fixed expense registered"))
                            : tr3(QStringLiteral("지출이 저장되었습니다"), QStringLiteral("支出が保存されました"), QStringLiteral("Expense saved")),
                    kGreen);
        // Closing from inside the listener is queued: the view model is
        // still publishing this state.
        QPointer<ExpenseEntryScreen> self(this);
        QMetaObject::invokeMethod(this, [self] { if (self) self->closeWith(true); }, Qt::QueuedConnection);
        return;
    }
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    QPointer<ExpenseEntryScreen> self(this);
    // The change is copied and the formatter shared into the closure: the saved state may be
    // replaced while the dialog is open, and the dialog receives the formatter by reference.
    fireAndForget(showOnce(QStringLiteral("fixedChange"), [this, self, change = saved.fixedExpenseChange, formatter]() -> QCoro::Task<void> {
                      const ExpenseEntryDialogs::Action onDismiss = [self] {
                          // The dismissal is queued as well, so the screen is not closed from
                          // within the dialog's own callback. The pointer is tested again when the
                          // call finally runs.
                          if (self) QMetaObject::invokeMethod(self, [self] { if (self) self->closeWith(true); }, Qt::QueuedConnection);
                      };
                      co_await ExpenseEntryDialogs::showFixedExpenseChangeDialog(this, change, *formatter, onDismiss);
                  }),
                  kExpenseEntryScreenFlowsTag);
}

void ExpenseEntryScreen::switchDashboardToFirstTab() {
    // Only a dashboard that is already there is told; none is made for this.
    if (_container.exists(dashboardViewModelProvider)) _container.read(dashboardViewModelProvider)->onIntent(ChangeTab{0});
}

QCoro::Task<void> ExpenseEntryScreen::commitDraftMemoPhotos(qint64 savedExpenseId) {
    // Without drafts there is nothing to attach, and the expense is not even looked up.
    if (_drafts.names().isEmpty()) co_return;
    std::shared_ptr<ExpenseRepository> repository = _container.read(expenseRepositoryProvider);
    const Result<std::optional<Expense>> stored = repository->getById(savedExpenseId);
    // The id stays empty when the lookup fails, the expense is not found or it has no cloud id.
    // The commit still runs then and receives the empty value.
    std::optional<QString> cloudId;
    if (stored.isSuccess() && stored.value()) cloudId = stored.value()->cloudId;
    // The screen closes meanwhile; the drafts and the message area outlive it.
    auto drafts = std::make_shared<PhotoMemoDrafts>(_drafts);
    // The drafts now belong to the shared copy. Emptying the member means that a second call finds
    // no names and cannot commit the same photos twice.
    _drafts = PhotoMemoDrafts();
    // Resolved before the wait, while the screen still has a window. Past that point the code uses
    // only locals and no members.
    QPointer<QWidget> area(window() ? window() : this);
    const LedgerRef personal = LedgerRef::personal();
    const PhotoMemoCommitResult result = co_await drafts->commit(_container, personal, cloudId);
    if (result.hasFailures() && area) {
        if (SnackMessage* snack = SnackMessage::of(area))
            snack->showMessage(tr3(QStringLiteral("사진을 첨부하지 못했어요"), QStringLiteral("写真を添付できませんでした"),
                                   QStringLiteral("Couldn't attach the photos")),
                               4000, AppColors::danger);
    }
}

// ---- AI recognition decisions ----

PaymentSourceType ExpenseEntryScreen::aiRecognitionSourceType() const {
    // An explicit source wins over the two flags, and the notification flag wins over the shared
    // image. With none of them set the image counts as picked from the gallery.
    if (_inputs.sourceType) return *_inputs.sourceType;
    if (_inputs.fromNotification) return PaymentSourceType::autoNotification;
    if (_inputs.fromSharedImage) return PaymentSourceType::shareSheet;
    return PaymentSourceType::gallery;
}

// Rebuilds a batch item from the screen's arguments so that a single entry can be reported like a
// batch one. The trace id must be set, since it is read without a test here; both callers check it
// first.
BatchImageItem ExpenseEntryScreen::aiRecognitionItem(BatchImageStatus status) const {
    BatchImageItem item;
    item.id = *_inputs.aiRecognitionTraceId;
    item.imagePath = _inputs.imagePath;
    // This is the time at which the report is built, not the time the picture was taken.
    item.capturedAt = Clock::current().now();
    item.status = status;
    if (_inputs.parsedData) item.parsedData = std::make_shared<const ParsedExpenseData>(*_inputs.parsedData);
    item.ocrText = _inputs.ocrText;
    item.sourceType = aiRecognitionSourceType();
    item.notificationAppName = _inputs.notificationAppName;
    item.linkedSources = _inputs.linkedSources.value_or(QList<LinkedSource>());
    return item;
}

void ExpenseEntryScreen::logPendingAiRecognitionSavedDecision() {
    // The snapshot exists only if onSaveTapped() took one, so saves that did not pass through it
    // are not reported here.
    if (!_inputs.aiRecognitionTraceId || !_pendingAiSavedData) return;
    const bool edited = _pendingAiWasEdited.value_or(false);
    // The missing draft is tested first because such an entry is also flagged as edited. Without a
    // draft it is manual_saved; with one, a changed amount gives saved_after_edit and an untouched
    // form saved_as_is.
    const QString decision = !_inputs.parsedData ? QStringLiteral("manual_saved")
                             : edited            ? QStringLiteral("saved_after_edit")
                                                 : QStringLiteral("saved_as_is");
    AiDecisionDetails details;
    details.previousData = _inputs.parsedData ? std::make_shared<const ParsedExpenseData>(*_inputs.parsedData) : nullptr;
    details.updatedData = std::make_shared<const ParsedExpenseData>(*_pendingAiSavedData);
    details.wasUserEdited = edited;
    AiRecognitionQualityLogger::logUserDecision(QStringLiteral("expense_entry_save"), decision,
                                                aiRecognitionItem(BatchImageStatus::completed), details);
    _aiDecisionLogged = true;
    // Clearing the snapshot makes a repeated call return at the top.
    _pendingAiSavedData.reset();
    _pendingAiWasEdited.reset();
}

void ExpenseEntryScreen::logAiRecognitionAbandonedDecisionIfNeeded() {
    // Skips entries without a trace, those already reported as saved, and queue edits, where
    // leaving the screen hands the draft back or leaves the item as it was.
    if (!_inputs.aiRecognitionTraceId || _aiDecisionLogged || _inputs.queueEditMode) return;
    AiDecisionDetails details;
    details.previousData = _inputs.parsedData ? std::make_shared<const ParsedExpenseData>(*_inputs.parsedData) : nullptr;
    details.wasUserEdited = false;
    AiRecognitionQualityLogger::logUserDecision(
        QStringLiteral("expense_entry_dispose"), QStringLiteral("abandoned"),
        aiRecognitionItem(_inputs.parsedData ? BatchImageStatus::completed : BatchImageStatus::failed), details);
    _aiDecisionLogged = true;
}

// ---- pickers ----

QCoro::Task<void> ExpenseEntryScreen::showDatePicker() {
    const ExpenseEntryReady* form = ready();
    if (!form) co_return;
    // Copied out because the form pointer may not survive the dialog; the picked day is later
    // merged into this moment.
    const QDateTime moment = form->date;
    _steps->closeForPicker();
    const entry_form::DatePickerBounds bounds = entry_form::datePickerBounds(moment, Clock::current().today());
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("expense_entry_date_calendar"));
    calendar->setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
    // The range is set before the selection because the calendar forces a selected date into the
    // range that holds at that moment.
    calendar->setDateRange(bounds.first, bounds.last);
    calendar->setSelectedDate(bounds.initial);
    QDialog* dialog = pickerDialog(this, QStringLiteral("expense_entry_date_picker"), calendar);
    QPointer<ExpenseEntryScreen> self(this);
    // The calendar dies with its dialog, so it needs a guard of its own beside the one for the
    // screen.
    QPointer<QCalendarWidget> picked(calendar);
    const bool accepted = co_await runPickerDialog(dialog);
    // All three must hold: the screen is still there to send, the user chose OK, and the editor
    // can still be read. Cancelling sends no intent.
    if (self && accepted && picked) send(SelectDate{withPickedDay(moment, picked->selectedDate())});
    if (dialog) dialog->deleteLater();
}

QCoro::Task<void> ExpenseEntryScreen::showTimePicker() {
    const ExpenseEntryReady* form = ready();
    if (!form) co_return;
    // The same pattern as the date picker: this copy provides the day, and the editor only the
    // time that is merged into it.
    const QDateTime moment = form->date;
    _steps->closeForPicker();
    auto* editor = new QTimeEdit(moment.time());
    editor->setObjectName(QStringLiteral("expense_entry_time_editor"));
    editor->setDisplayFormat(QStringLiteral("HH:mm"));
    QDialog* dialog = pickerDialog(this, QStringLiteral("expense_entry_time_picker"), editor);
    QPointer<ExpenseEntryScreen> self(this);
    QPointer<QTimeEdit> picked(editor);
    const bool accepted = co_await runPickerDialog(dialog);
    if (self && accepted && picked) send(SelectDate{withPickedTime(moment, picked->time())});
    if (dialog) dialog->deleteLater();
}

QCoro::Task<void> ExpenseEntryScreen::showPaymentDayPicker() {
    const ExpenseEntryReady* form = ready();
    if (!form) co_return;
    removeTextFocus();
    QPointer<ExpenseEntryScreen> self(this);
    // The sheet reports through a callback, so the date is read from the form at that moment.
    // Using the date from when the sheet was opened could undo a change made in between.
    const std::function<void(int)> onPicked = [self](int day) {
        if (!self) return;
        if (const ExpenseEntryReady* now = self->ready()) self->send(SelectDate{entry_form::withPaymentDay(now->date, day)});
    };
    const int currentDay = form->date.date().day();
    co_await PaymentDayPickerSheet::show(this, currentDay, onPicked);
}

// ---- instalments ----

QCoro::Task<void> ExpenseEntryScreen::showInstallmentPicker() {
    const ExpenseEntryReady* form = ready();
    if (!form) co_return;
    removeTextFocus();
    // The chip's kind decides what a tap does: a paid-off series does nothing, a payment of a
    // stored series leads to the blocked dialog, and anything else opens the month picker.
    const entry_form::InstallmentChip chip =
        entry_form::installmentChip(*form, editing(*form), hasExistingInstallmentSeries(*form), form->installmentCurrent);
    if (chip.kind == entry_form::InstallmentChip::Kind::paidOff) co_return;
    QPointer<ExpenseEntryScreen> self(this);
    if (chip.kind == entry_form::InstallmentChip::Kind::seriesPayment) {
        // The months of a stored series cannot change; deleting it can.
        const ExpenseEntryDialogs::Action onDelete = [self] {
            if (self) fireAndForget(self->showDeleteConfirmation(), kExpenseEntryScreenFlowsTag);
        };
        co_await ExpenseEntryDialogs::showInstallmentEditBlockedDialog(this, onDelete);
        co_return;
    }
    // Held in this frame for as long as the sheet is open, because the sheet is given only a
    // reference to the formatter.
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    const std::function<void(int)> onSelected = [self](int months) {
        if (!self) return;
        // One month or less means no instalments. Choosing 3 sends SelectInstallment with 3, while
        // choosing 1 sends ClearInstallment.
        if (months > 1) self->send(SelectInstallment{months});
        else self->send(ClearInstallment{});
    };
    const std::optional<int> currentMonths = form->installmentMonths;
    const qint64 total = form->amount;
    co_await InstallmentPickerBottomSheet::show(this, currentMonths, onSelected, total, *formatter);
}

QCoro::Task<void> ExpenseEntryScreen::handleEarlyPayoff() {
    const ExpenseEntryReady* form = ready();
    if (!form || !form->installmentGroupId) co_return;
    // These fallbacks serve the dialog only. completeEarlyPayoff() reads the form again and
    // refuses to run without a current instalment number.
    const int current = form->installmentCurrent.value_or(1);
    const int months = form->installmentMonths.value_or(0);
    const std::optional<EarlyPayoffInfo> info = _viewModel->getEarlyPayoffInfo(current, *form->installmentGroupId);
    // Without the payoff figures there is nothing to confirm, so a message takes the place of the
    // dialog.
    if (!info) {
        showMessage(earlyPayoffUnreadableText());
        co_return;
    }
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    QPointer<ExpenseEntryScreen> self(this);
    // The dialog expects a plain callback, so the payoff coroutine is started detached, and only
    // if the screen still exists.
    const ExpenseEntryDialogs::Action onConfirm = [self] { if (self) fireAndForget(self->completeEarlyPayoff(), kExpenseEntryScreenFlowsTag); };
    const QString store = form->store;
    co_await ExpenseEntryDialogs::showEarlyPayoffDialog(this, *formatter, current, onConfirm, *info, store, months);
}

QCoro::Task<void> ExpenseEntryScreen::completeEarlyPayoff() {
    const ExpenseEntryReady* form = ready();
    if (!form || !form->installmentGroupId || !form->installmentCurrent) co_return;
    // Both numbers are copied before the view model is called, as they are needed for the
    // analytics after the form may have been replaced.
    const int current = *form->installmentCurrent;
    const int months = form->installmentMonths.value_or(0);
    _isProcessing = true;
    render();
    const Result<EarlyPayoffResult> result = _viewModel->completeEarlyPayoff(current, *form->installmentGroupId);
    _isProcessing = false;
    // On failure the flag is already cleared, so this render enables the form again and the user
    // can retry; the screen is not closed.
    if (!result.isSuccess()) {
        render();
        showMessage(result.message());
        co_return;
    }
    notifyExpenseDataChanged(_container);
    // The second value tells an early payoff from a regular end: paying off at 3 of 12 gives true,
    // at 12 of 12 false.
    AnalyticsService::instance().logInstallmentCompleted(months, current < months);
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    const QString amount = formatter->format(result.value().updatedAmount);
    const QString count = QString::number(result.value().deletedCount);
    showMessage(tr3(QStringLiteral("완납 처리 완료 (") + amount + QStringLiteral(", ") + count + QStringLiteral("건 삭제)"),
                    QStringLiteral("完済処理完了（") + amount + QStringLiteral("、") + count + QStringLiteral("件削除）"),
                    QStringLiteral("Payment completed (") + amount + QStringLiteral(", ") + count + QStringLiteral(" deleted)")),
                kGreen);
    closeWith(true);
}

QCoro::Task<void> ExpenseEntryScreen::showDeleteConfirmation() {
    const ExpenseEntryReady* form = ready();
    // Only a real series qualifies: at least two months and a group id. A missing month count is
    // read as 0 and ends here.
    if (!form || form->installmentMonths.value_or(0) <= 1 || !form->installmentGroupId) co_return;
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    QPointer<ExpenseEntryScreen> self(this);
    // The id is captured by value, so the deletion applies to the series named in the dialog even
    // if the form changes before the user confirms.
    const QString groupId = *form->installmentGroupId;
    const ExpenseEntryDialogs::Action onConfirm = [self, groupId] { if (self) fireAndForget(self->deleteInstallmentGroup(groupId), kExpenseEntryScreenFlowsTag); };
    const QString store = form->store;
    const int months = *form->installmentMonths;
    const qint64 monthly = form->amount;
    co_await ExpenseEntryDialogs::showInstallmentDeleteDialog(this, *formatter, monthly, onConfirm, store, months);
}

// The id is taken by value because this runs detached, after the closure that passed it may be
// gone.
QCoro::Task<void> ExpenseEntryScreen::deleteInstallmentGroup(QString groupId) {
    _isProcessing = true;
    render();
    const Result<int> result = _viewModel->deleteInstallmentGroup(groupId);
    _isProcessing = false;
    // A failed deletion leaves the screen open with its controls enabled again. Listeners are
    // notified only after a success.
    if (!result.isSuccess()) {
        render();
        co_return;
    }
    notifyExpenseDataChanged(_container);
    const QString count = QString::number(result.value());
    showMessage(tr3(QStringLiteral("할부 지출 ") + count + QStringLiteral("건이 삭제되었습니다"),
                    QStringLiteral("分割支出") + count + QStringLiteral("件が削除されました"),
                    count + QStringLiteral(" installment expenses deleted")),
                kGreen);
    closeWith(true);
}

// ---- the category settings detour ----

QCoro::Task<void> ExpenseEntryScreen::openCategorySettings() {
    const QString location = QStringLiteral("/settings/category");
    Navigator* navigator = Navigator::of(this);
    // A screen that is not inside a navigator of its own falls back to the desktop root navigator.
    if (!navigator) navigator = desktopRootNavigatorKey.currentNavigator();
    // Only a page the router knows is opened; never the not-found page.
    if (!navigator || _container.read(desktopGoRouterProvider)->resolve(location).pattern.isEmpty()) {
        log::info(kExpenseEntryScreenFlowsTag, QStringLiteral("No page for ") + location);
        co_return;
    }
    QPointer<ExpenseEntryScreen> self(this);
    // Resumes when the settings page is left. Its result does not matter; the categories are
    // reloaded in any case, since they may have been edited there.
    const QVariant ignored = co_await navigator->pushForResult(location);
    Q_UNUSED(ignored);
    if (self) self->send(LoadCategories{});
}

}  // namespace quillet
