/*
 * Runs the desktop expense entry page. User actions become intents for the view model, and its
 * state changes come back to one handler that redraws the page, applies the opening arguments and
 * opens the dialogs the state asks for. A saved state attaches the draft photos, announces the
 * change and closes the page with a result. Dialogs and photo uploads are coroutines started
 * without waiting, so whatever touches the screen after a wait first checks a guarded pointer to
 * it.
 */
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "core/utils/event_loop_turn.h"
#include "features/dashboard/presentation/dashboard_view_model.h"
#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/expense/domain/expense_repository_provider.h"
#include "features/expense/presentation/desktop/desktop_expense_form_panel.h"
#include "features/expense/presentation/desktop/desktop_expense_overlay.h"
#include "features/expense/presentation/desktop/desktop_receipt_preview_panel.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "features/expense/presentation/widgets/expense_entry_dialogs.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/entry_type_tab_bar.h"
#include "widgets/desktop_entry_form.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

using namespace expense_entry;

namespace {

const QString kDesktopExpenseEntryScreenTag = QStringLiteral("DesktopExpenseEntry");

// Text such as "42" converts as well. The null test stands beside ok because a typed null can
// convert to 0, which would then pass for an id.
std::optional<qint64> integerOf(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (value.isNull() || !ok) return std::nullopt;
    return number;
}

// A number is accepted and comes back as its digits; an empty text is still a value, not none.
std::optional<QString> textOf(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    if (value.isNull() || !value.canConvert<QString>()) return std::nullopt;
    return value.toString();
}

// The type must match exactly. QVariant would willingly convert a string or a bare date, the
// latter to the start of the day, and a time nobody gave would enter the form.
std::optional<QDateTime> dateOf(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    if (value.metaType() != QMetaType::fromType<QDateTime>()) return std::nullopt;
    const QDateTime date = value.toDateTime();
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString cancelText() { return tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")); }
QString okText() { return tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")); }

}  // namespace

// Once this returns, the callback of the pressed button has had its turn, so callers may rely on
// its effects. A parent destroyed meanwhile takes the dialog along, hence the check before the
// deletion.
QCoro::Task<> DesktopExpenseEntryScreen::runDialog(ExpenseEntryDialogFrame* dialog) {
    QPointer<ExpenseEntryDialogFrame> alive(dialog);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    // A button closes its dialog before it runs its action: the answer is
    // known one turn later.
    co_await nextEventLoopTurn();
    if (alive) alive->deleteLater();
}

DesktopExpenseEntryArguments DesktopExpenseEntryArguments::fromMap(const QVariantMap& map) {
    DesktopExpenseEntryArguments arguments;
    arguments.editExpenseId = integerOf(map, QStringLiteral("editExpenseId"));
    // "showExpenseId" wins when both keys are given; "detailExpenseId" is read only when the first
    // is absent or not a number.
    arguments.detailExpenseId = integerOf(map, QStringLiteral("showExpenseId"));
    if (!arguments.detailExpenseId) arguments.detailExpenseId = integerOf(map, QStringLiteral("detailExpenseId"));
    const QVariant parsed = map.value(QStringLiteral("parsedData"));
    // A value of another type leaves the field empty. Without the test, value() would hand back a
    // default-built object that looks like real parsed data.
    if (parsed.metaType() == QMetaType::fromType<ParsedExpenseData>()) arguments.parsedData = parsed.value<ParsedExpenseData>();
    arguments.imagePath = textOf(map, QStringLiteral("imagePath"));
    arguments.fromSharedImage = map.value(QStringLiteral("fromSharedImage")).toBool();
    arguments.date = dateOf(map, QStringLiteral("date"));
    arguments.sourceType = textOf(map, QStringLiteral("sourceType"));
    arguments.linkedSources = map.value(QStringLiteral("linkedSources"));
    arguments.ocrText = textOf(map, QStringLiteral("ocrText"));
    arguments.notificationAppName = textOf(map, QStringLiteral("notificationAppName"));
    arguments.queueEditMode = map.value(QStringLiteral("queueEditMode")).toBool();
    arguments.batchItemId = textOf(map, QStringLiteral("batchItemId"));
    arguments.capturedAt = dateOf(map, QStringLiteral("capturedAt"));
    const QVariant ledger = map.value(QStringLiteral("initialLedger"));
    if (ledger.metaType() == QMetaType::fromType<LedgerRef>()) arguments.initialLedger = ledger.value<LedgerRef>();
    return arguments;
}

// The sources may arrive as a list or as text. An empty list, blank text and "[]" with or without
// spaces around it mean no link; "[3]" means there is one.
bool DesktopExpenseEntryArguments::hasLinkedSources() const {
    if (linkedSources.isNull() || !linkedSources.isValid()) return false;
    if (linkedSources.canConvert<QVariantList>() && linkedSources.typeId() == QMetaType::QVariantList)
        return !linkedSources.toList().isEmpty();
    const QString text = linkedSources.toString().trimmed();
    return !text.isEmpty() && text != QStringLiteral("[]");
}

// Builds the widgets, connects to the view model and draws once. The first render() writes to the
// title, the buttons, the pages and the form panel, so it has to stay behind their creation.
// Loading an expense is left to the queued call at the end.
DesktopExpenseEntryScreen::DesktopExpenseEntryScreen(ProviderContainer& container, DesktopExpenseEntryArguments arguments,
                                                     DesktopExpenseOverlayController* overlayController, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _arguments(std::move(arguments)),
      _overlayController(overlayController),
      _viewModel(container.read(expenseEntryViewModelProvider)),
      _previous(ExpenseEntryLoading{}) {
    setObjectName(QStringLiteral("DesktopExpenseEntryScreen"));
    setFocusPolicy(Qt::StrongFocus);
    _isEditMode = _arguments.editExpenseId.has_value();
    _isDetailMode = _arguments.detailExpenseId.has_value();
    // An opened expense starts with its source and its current ledger both personal, whatever
    // initialLedger says. A new entry takes initialLedger and has no source to record.
    if (_isEditMode || _isDetailMode) {
        _sourceLedger = LedgerRef::personal();
        _ledger = LedgerRef::personal();
    } else {
        _ledger = _arguments.initialLedger.value_or(LedgerRef::personal());
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* appBar = new QWidget(this);
    appBar->setObjectName(QStringLiteral("desktop_expense_app_bar"));
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(12, 10, 16, 10);
    _closeButton = desktopEntryCloseButton(QStringLiteral("desktop_expense_close_button"), appBar);
    connect(_closeButton, &QToolButton::clicked, this, [this] {
        // In the side panel unsaved input is asked about first; a full page closes at once. Either
        // way the result says whether editing had begun.
        if (isOverlay()) fireAndForget(requestClose(), kDesktopExpenseEntryScreenTag);
        else close(_hasStartedEditing);
    });
    bar->addWidget(_closeButton);
    _title = new QLabel(desktopEntryTitle(mode()), appBar);
    _title->setObjectName(QStringLiteral("desktop_expense_title"));
    QFont titleFont = _title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    _title->setFont(titleFont);
    bar->addWidget(_title);
    bar->addStretch(1);
    _actions = new QHBoxLayout;
    _actions->setSpacing(8);
    bar->addLayout(_actions);
    _deleteButton = new QPushButton(appBar);
    _deleteButton->setObjectName(QStringLiteral("desktop_expense_delete_button"));
    _deleteButton->setIcon(IconFont::icon(QStringLiteral("delete_outline"), AppColors::danger, 22));
    _deleteButton->setToolTip(tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")));
    _deleteButton->setFlat(true);
    connect(_deleteButton, &QPushButton::clicked, this, [this] { fireAndForget(showDeleteConfirmDialog(), kDesktopExpenseEntryScreenTag); });
    _actions->addWidget(_deleteButton);
    _saveButton = new QPushButton(appBar);
    _saveButton->setObjectName(QStringLiteral("desktop_expense_save_button"));
    // The label is emptied while the spinner runs, and this minimum keeps the button from
    // shrinking around the ring.
    _saveButton->setMinimumWidth(96);
    _saveButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                              " padding: 8px 18px; font-size: 14px; font-weight: 500; }"
                                              "QPushButton:disabled { background: %2; }")
                                   .arg(AppColors::primary.name(), cssColour(QColor(0x00, 0xB4, 0xB4, 90))));
    // Enter on the focused button saves, as Enter in the memo leads there.
    _saveButton->setAutoDefault(true);
    _saveSpinner = new ProgressSpinner(20, _saveButton);
    _saveSpinner->setColour(Qt::white);
    _saveSpinner->hide();
    connect(_saveButton, &QPushButton::clicked, this, [this] {
        // A queue edit never reaches onSaveTapped(): the ready form goes to saveToQueue() instead,
        // and in any other state the click does nothing.
        if (_arguments.queueEditMode) {
            if (const auto* form = std::get_if<ExpenseEntryReady>(&state())) saveToQueue(*form);
            return;
        }
        fireAndForget(onSaveTapped(), kDesktopExpenseEntryScreenTag);
    });
    _actions->addWidget(_saveButton);
    layout->addWidget(appBar);

    // The expense / income switch of a fresh entry in the side panel.
    if (isOverlay() && mode() == DesktopEntryMode::fresh && !_arguments.parsedData && !_arguments.imagePath) {
        _entryTypeTabs = new EntryTypeTabBar(false, [this] { fireAndForget(switchToIncome(), kDesktopExpenseEntryScreenTag); }, 1.0, this);
        _entryTypeTabs->setObjectName(QStringLiteral("entry_type_tab_bar"));
        _entryTypeTabs->setContentsMargins(16, 0, 16, 0);
        layout->addWidget(_entryTypeTabs);
    }

    _body = new QStackedWidget(this);
    _loadingPage = desktopEntryLoadingPage(_body);
    _errorPage = new QWidget(_body);
    _errorPage->setObjectName(QStringLiteral("desktop_expense_error"));
    auto* error = new QVBoxLayout(_errorPage);
    error->addStretch(1);
    auto* errorIcon = new QLabel(_errorPage);
    errorIcon->setFont(IconFont::font(48));
    errorIcon->setText(IconFont::glyph(QStringLiteral("error_outline")));
    errorIcon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
    error->addWidget(errorIcon, 0, Qt::AlignCenter);
    _errorMessage = new QLabel(_errorPage);
    _errorMessage->setObjectName(QStringLiteral("desktop_expense_error_message"));
    _errorMessage->setTextFormat(Qt::PlainText);
    _errorMessage->setWordWrap(true);
    _errorMessage->setAlignment(Qt::AlignCenter);
    error->addWidget(_errorMessage);
    auto* errorClose = new QPushButton(tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Close")), _errorPage);
    errorClose->setObjectName(QStringLiteral("desktop_expense_error_close"));
    // The result is empty here, unlike that of the close button, which reports whether editing had
    // begun.
    connect(errorClose, &QPushButton::clicked, this, [this] { close(QVariant()); });
    error->addWidget(errorClose, 0, Qt::AlignCenter);
    error->addStretch(1);
    // The ready body: the form, and beside it the receipt preview once
    // there is something to preview.
    _readyPage = new QWidget(_body);
    _readyPage->setObjectName(QStringLiteral("desktop_expense_ready_page"));
    auto* readyRow = new QHBoxLayout(_readyPage);
    readyRow->setContentsMargins(0, 0, 0, 0);
    readyRow->setSpacing(0);
    _formPanel = new DesktopExpenseFormPanel(container, *this, _readyPage);
    // While both panels show, they share the width about 3 to 2, so 1000 pixels split into some
    // 600 and 400. A hidden preview takes no room and leaves the row to the form.
    readyRow->addWidget(_formPanel, 3);
    _previewPanel = new DesktopReceiptPreviewPanel(
        [this] {
            // A picture dropped on the page takes precedence over the one it was opened with; with
            // neither, the callback does nothing.
            const std::optional<QString> path = _droppedImagePath ? _droppedImagePath : _arguments.imagePath;
            if (path) fireAndForget(analyzeReceiptImage(*path), kDesktopExpenseEntryScreenTag);
        },
        _readyPage);
    _previewPanel->hide();
    readyRow->addWidget(_previewPanel, 2);
    _body->addWidget(_loadingPage);
    _body->addWidget(_errorPage);
    _body->addWidget(_readyPage);
    layout->addWidget(_body, 1);

    // The layer over the body while files hover or a receipt is read.
    _dropOverlay = new QWidget(this);
    _dropOverlay->setObjectName(QStringLiteral("desktop_expense_drop_overlay"));
    _dropOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    _dropOverlay->setAttribute(Qt::WA_StyledBackground);
    _dropOverlay->setStyleSheet(QStringLiteral("QWidget#desktop_expense_drop_overlay { background: rgba(0, 180, 180, 20); }"));
    auto* overlayColumn = new QVBoxLayout(_dropOverlay);
    overlayColumn->addStretch(1);
    auto* analysingRing = new ProgressSpinner(36, _dropOverlay);
    analysingRing->setObjectName(QStringLiteral("desktop_expense_analyzing_spinner"));
    analysingRing->setColour(AppColors::primary);
    overlayColumn->addWidget(analysingRing, 0, Qt::AlignCenter);
    auto* uploadIcon = new QLabel(IconFont::glyph(QStringLiteral("cloud_upload")), _dropOverlay);
    uploadIcon->setObjectName(QStringLiteral("desktop_expense_drop_icon"));
    uploadIcon->setFont(IconFont::font(64));
    uploadIcon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::primary.name()));
    overlayColumn->addWidget(uploadIcon, 0, Qt::AlignCenter);
    auto* overlayText = new QLabel(_dropOverlay);
    overlayText->setObjectName(QStringLiteral("desktop_expense_drop_text"));
    overlayText->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 600; background: transparent;").arg(AppColors::primary.name()));
    overlayColumn->addWidget(overlayText, 0, Qt::AlignCenter);
    overlayColumn->addStretch(1);
    _dropOverlay->hide();
    // Asked only after the mode flags are set above. The same test decides in runStartActions()
    // whether an opening picture is read.
    setAcceptDrops(acceptsReceiptDrops());

    connect(_viewModel.get(), &ExpenseEntryViewModel::stateChanged, this, &DesktopExpenseEntryScreen::onStateChanged);
    // Keeps the panel's own form alive as long as the screen.
    container.listen(expenseEntryViewModelProvider, this, [](const std::shared_ptr<ExpenseEntryViewModel>&) {});

    if (isOverlay()) installOverlayBindings();
    render();

    // After the first frame: an opened expense loads.
    QPointer<DesktopExpenseEntryScreen> self(this);
    // Queued, so it runs from the event loop after the constructor has returned and the caller has
    // had the chance to place the screen. The guard covers a screen deleted before that.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            // If both ids were given, the one to show is loaded and the one to edit is passed
            // over.
            const std::optional<qint64> id = self->_arguments.detailExpenseId ? self->_arguments.detailExpenseId
                                                                              : self->_arguments.editExpenseId;
            if (id) self->send(LoadExpenseForEdit{*id});
            else self->onStateChanged();  // a form that was ready at once
        },
        Qt::QueuedConnection);
}

// Closing, switching to income and tearing down the window all end here, so those paths need no
// clean-up of drafts of their own.
DesktopExpenseEntryScreen::~DesktopExpenseEntryScreen() { _drafts.discardUnlessCommitted(); }

DesktopEntryMode DesktopExpenseEntryScreen::mode() const {
    return desktopEntryModeOf(_arguments.queueEditMode, _isDetailMode, _isEditMode);
}

// This refers to the view model's own state. Take a copy before doing anything that can replace
// it, as onStateChanged() does.
const ExpenseEntryUiState& DesktopExpenseEntryScreen::state() const { return _viewModel->state(); }

// Both the pop guard and confirmDiscardIfDirty() ask this, so the barrier, Escape and the close
// button agree on what counts as unsaved.
bool DesktopExpenseEntryScreen::hasUnsavedInput() const {
    // A refused amount text is typed input too, though the form holds no amount.
    return desktopEntryHasUnsavedInput(state(), _droppedImagePath.has_value()) || _formPanel->hasRefusedAmount();
}

// Returns without waiting for the intent to finish. Callers must not count on a changed state
// afterwards; the outcome arrives through stateChanged.
void DesktopExpenseEntryScreen::send(ExpenseEntryIntent intent) { fireAndForget(_viewModel->onIntent(std::move(intent)), kDesktopExpenseEntryScreenTag); }

// Later calls return at once, so only the first edit costs a redraw here. The flag becomes the
// page's result when it is closed without saving.
void DesktopExpenseEntryScreen::markStartedEditing() {
    if (_hasStartedEditing) return;
    _hasStartedEditing = true;
    render();
}

void DesktopExpenseEntryScreen::installOverlayBindings() {
    // Escape, repeats included: the open item form first, then the close.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut works only while the focus is inside this screen, so the page beneath keeps its
    // own Escape. showEvent() sees to it that something in here has the focus.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    escape->setAutoRepeat(true);
    connect(escape, &QShortcut::activated, this, &DesktopExpenseEntryScreen::handleEscape);
    // Ctrl+S (Cmd+S on macOS) does what a click on Save would.
    auto* save = new QShortcut(QKeySequence::Save, this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, [this] {
        // Without a ready form the button is hidden, and click() would still act on a hidden
        // button. The visibility test closes that gap; the enabled test holds back a save while
        // another write runs.
        if (_saveButton->isVisible() && _saveButton->isEnabled()) _saveButton->click();
    });
}

void DesktopExpenseEntryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag is set only after a navigator was found, so a first show without one is tried again
    // on the next show. Once installed, hiding and showing the screen changes nothing.
    if (!isOverlay() || _popGuardInstalled) return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    _popGuardInstalled = true;
    // The barrier and Escape close an untouched entry at once and ask first
    // when something would be lost.
    QPointer<DesktopExpenseEntryScreen> self(this);
    // A guard must answer at once, but the question to the user takes time. It therefore refuses
    // this pop and starts requestClose(), which closes the page itself if the user agrees. A guard
    // that outlives the screen lets the pop through.
    navigator->setPopGuard(this, [self] {
        if (!self || !self->hasUnsavedInput()) return true;
        fireAndForget(self->requestClose(), kDesktopExpenseEntryScreenTag);
        return false;
    });
    // The shortcuts need the focus within the screen. A field that already holds it keeps it;
    // otherwise the screen takes it itself.
    if (!focusWidget()) setFocus(Qt::OtherFocusReason);
}

void DesktopExpenseEntryScreen::keyPressEvent(QKeyEvent* event) {
    // An Escape no field took (when the window's shortcut did not see it).
    if (isOverlay() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Only a plain Escape ends here. With a modifier held it goes to the base class, which
        // normally lets it travel on to the parent widget.
        event->accept();
        handleEscape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DesktopExpenseEntryScreen::handleEscape() {
    // One press undoes one layer: if an item form was open, it is hidden and the page stays; the
    // next press gets to the close.
    if (_formPanel->hideItemFormIfOpen()) return;
    fireAndForget(requestClose(), kDesktopExpenseEntryScreenTag);
}

// ---- state changes ----

void DesktopExpenseEntryScreen::onStateChanged() {
    // Both states are copied and _previous is moved on before anything else runs, because the
    // steps below can send intents that bring this handler back in. A nested call must compare
    // with this state, not with an older one.
    const ExpenseEntryUiState next = state();
    const ExpenseEntryUiState previous = _previous;
    _previous = next;
    if (const auto* saved = std::get_if<ExpenseEntrySaved>(&next)) {
        render();
        onSaved(*saved);
        // A saved state ends here: its start actions and dialogs no longer matter, and onSaved()
        // may already have closed the page.
        return;
    }
    render();
    const auto* form = std::get_if<ExpenseEntryReady>(&next);
    if (!form) return;
    runStartActions(*form);
    const auto* before = std::get_if<ExpenseEntryReady>(&previous);
    // The dialog opens only when the flag turns on. If it was off, or the state before was not
    // ready, it opens; if it was already on and only the store name changed, it does not, or each
    // such change would stack another dialog.
    if (form->showUnlinkFixedExpenseWarning && !(before && before->showUnlinkFixedExpenseWarning))
        fireAndForget(showUnlinkWarning(), kDesktopExpenseEntryScreenTag);
    if (form->showInstallmentScopeDialog && !(before && before->showInstallmentScopeDialog))
        fireAndForget(showInstallmentScope(), kDesktopExpenseEntryScreenTag);
    // This one is held back by a flag of the screen instead. A state that still asks for it after
    // the dialog has ended opens it again at the next change.
    if (form->showBudgetExclusionDialog && !_budgetExclusionDialogOpen) fireAndForget(showBudgetExclusionConfirmDialog(*form), kDesktopExpenseEntryScreenTag);
}

// Runs for each ready state, and each block has a flag that lets it act once. The flag is set
// before the action, since sending an intent can publish a new state and come back here before the
// call returns.
void DesktopExpenseEntryScreen::runStartActions(const ExpenseEntryReady& form) {
    // A form can be ready before the stored expense is in it; editingExpenseId shows that it has
    // arrived. Filling the fields once keeps this step from overwriting what the user types later.
    if (!_controllersFilled && (_isEditMode || _isDetailMode) && form.editingExpenseId) {
        _controllersFilled = true;
        _formPanel->fillTexts(form.store, form.memo, _formPanel->amountText(form.amountToStore()));
    }
    // In edit mode the stored values stand and parsed data is ignored.
    if (!_parsedDataApplied && !_isEditMode && _arguments.parsedData) {
        _parsedDataApplied = true;
        fireAndForget(applyParsedData(*_arguments.parsedData), kDesktopExpenseEntryScreenTag);
    }
    // The picture is read only when no parsed data came with it. In a fresh entry its path is
    // stored with the form either way, by the next block.
    if (!_initialAnalysisStarted && acceptsReceiptDrops() && !_arguments.parsedData && _arguments.imagePath) {
        _initialAnalysisStarted = true;
        fireAndForget(analyzeReceiptImage(*_arguments.imagePath), kDesktopExpenseEntryScreenTag);
    }
    if (!_initialImagePathSet && mode() == DesktopEntryMode::fresh && _arguments.imagePath) {
        _initialImagePathSet = true;
        send(SetReceiptImagePath{*_arguments.imagePath});
    }
    if (!_initialDateApplied && mode() == DesktopEntryMode::fresh && _arguments.date) {
        _initialDateApplied = true;
        send(SelectDate{*_arguments.date});
    }
    // Done once, as every later state would otherwise pull the cursor back out of the field in
    // use.
    if (!_amountFocused && !_isEditMode && !_isDetailMode) {
        _amountFocused = true;
        _formPanel->focusAmount();
    }
}

void DesktopExpenseEntryScreen::onSaved(const ExpenseEntrySaved& saved) {
    // This has to come before close(). A QCoro task starts running at the call and goes on until
    // its first real wait, so the drafts are marked and their names copied while the screen is
    // certainly still there.
    fireAndForget(commitDraftMemoPhotos(saved.savedExpenseId), kDesktopExpenseEntryScreenTag);
    notifyDataChanged();
    if (_container.exists(dashboardViewModelProvider)) _container.read(dashboardViewModelProvider)->onIntent(ChangeTab{0});
    const auto* created = saved.fixedExpenseChange ? std::get_if<FixedExpenseCreated>(&*saved.fixedExpenseChange) : nullptr;
    // No fixed expense change, or a newly created one, ends with a message and closes. Other
    // changes are put to the user in a dialog first, and its callback closes the page.
    if (!saved.fixedExpenseChange || created) {
        QString message;
        if (created) message = tr3(QStringLiteral("고정지출 등록 완료"), QStringLiteral("固定費の登録完了"), QStringLiteral("Fixed expense registered"));
        else if (_isEditMode) message = tr3(QStringLiteral("지출이 수정되었습니다"), QStringLiteral("支出が修正されました"), QStringLiteral("Expense updated"));
        else message = tr3(QStringLiteral("지출이 저장되었습니다"), QStringLiteral("支出が保存されました"), QStringLiteral("Expense saved"));
        // Shown while the screen still sits in its window, because the message is attached to
        // whatever window() finds.
        showSuccessSnack(message);
        close(true);
        return;
    }
    QPointer<DesktopExpenseEntryScreen> self(this);
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    fireAndForget(ExpenseEntryDialogs::showFixedExpenseChangeDialog(this, saved.fixedExpenseChange, *formatter, [self] {
                      if (self) self->close(true);
                  }),
                  kDesktopExpenseEntryScreenTag);
}

QCoro::Task<void> DesktopExpenseEntryScreen::commitDraftMemoPhotos(qint64 savedExpenseId) {
    if (_drafts.names().isEmpty()) co_return;
    const Result<std::optional<Expense>> saved = _container.read(expenseRepositoryProvider)->getById(savedExpenseId);
    // The tests depend on their order: the value is read only after a failure is ruled out, and
    // the cloud id only after a row was found. The photos are attached by cloud id, so without one
    // there is nothing to attach them to.
    if (saved.isFailure() || !saved.value() || !saved.value()->cloudId) {
        log::warning(QStringLiteral("ExpenseAttachment"), QStringLiteral("draft 커밋 실패: the saved expense has no cloud id"));
        co_return;
    }
    const std::optional<QString> cloudId = saved.value()->cloudId;
    co_await commitDrafts(LedgerRef::personal(), cloudId);
}

QCoro::Task<PhotoMemoCommitResult> DesktopExpenseEntryScreen::commitDrafts(LedgerRef ledger, std::optional<QString> cloudId) {
    // The screen may close while the photos are attached: the task works on
    // its own copies and hands back only what failed, if the screen is still there.
    QPointer<DesktopExpenseEntryScreen> self(this);
    // Must stay ahead of the wait. The destructor discards drafts that are not marked, and the
    // user may close the page while the photos are still being attached.
    _drafts.markCommitStarted();
    const QStringList names = _drafts.names();
    // A ledger whose group id is present but empty counts as personal here.
    const bool shared = ledger.sharedGroupId && !ledger.sharedGroupId->isEmpty();
    const std::shared_ptr<ExpenseAttachmentStore> store = _container.read(expenseAttachmentStoreProvider(ledger));
    PhotoMemoCommitResult result = co_await PhotoMemoDrafts::commitTo(*store, shared, std::move(cloudId), names);
    if (self) _drafts.replace(result.failed);
    co_return result;
}

// ---- rendering ----

void DesktopExpenseEntryScreen::render() {
    // Redraws the whole page from the current state and can be called again at will. Loading and
    // saved states both fall through to the loading page, so after a save the form can no longer
    // be edited while the page closes.
    const ExpenseEntryUiState& current = state();
    _title->setText(desktopEntryTitle(mode()));
    if (const auto* error = std::get_if<ExpenseEntryError>(&current)) {
        _errorMessage->setText(error->message);
        _body->setCurrentWidget(_errorPage);
    } else if (const auto* form = std::get_if<ExpenseEntryReady>(&current)) {
        // The form is filled before its page is brought to the front, so old contents do not show
        // for a moment.
        _formPanel->render(*form);
        renderPreview();
        _body->setCurrentWidget(_readyPage);
    } else {
        _body->setCurrentWidget(_loadingPage);
    }
    renderAppBar(current);
    renderDropOverlay();
    Q_EMIT rendered();
}

void DesktopExpenseEntryScreen::renderAppBar(const ExpenseEntryUiState& current) {
    const auto* form = std::get_if<ExpenseEntryReady>(&current);
    _deleteButton->setVisible(form && mode() == DesktopEntryMode::detail);
    _saveButton->setVisible(form != nullptr);
    // Both buttons are hidden by now, and everything below reads the form.
    if (!form) return;
    const bool queueEdit = _arguments.queueEditMode;
    // A queue edit shows no spinner, whatever the form or the ledger flags say.
    const bool busy = !queueEdit && (form->isSaving || _isMovingLedger || _isSavingShared);
    const bool canDelete = !_isProcessing && !_isMovingLedger && !_isSavingShared;
    // A focused button that goes disabled hands the focus on as Tab would,
    // and the sidebar's first tab would light up: the screen keeps it.
    if (!canDelete && _deleteButton->hasFocus()) setFocus(Qt::OtherFocusReason);
    // The focus has to leave before this call: disabling the button passes it on at once, and
    // hasFocus() would then be false.
    _deleteButton->setEnabled(canDelete);
    QString label = tr3(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save"));
    if (mode() == DesktopEntryMode::edit) label = tr3(QStringLiteral("수정하기"), QStringLiteral("修正する"), QStringLiteral("Update"));
    QString accessible;
    if (!queueEdit && isLedgerMovePending()) {
        // Saving means moving: "Move" over the target ledger's name.
        const QString name = ledgerDisplayName(_ledger);
        // A pending move replaces the "Update" label as well. For a ledger named Family the button
        // shows "Move" above "Family", while a screen reader gets the single phrase "Move to
        // Family".
        label = tr3(QStringLiteral("이동"), QStringLiteral("移動"), QStringLiteral("Move")) + QLatin1Char('\n') + name;
        accessible = tr3(name + QStringLiteral("(으)로 이동"), name + QStringLiteral("へ移動"), QStringLiteral("Move to ") + name);
    }
    _saveButton->setText(busy ? QString() : label);
    // With an empty accessible name Qt falls back to the button's text, which is right for the
    // plain labels.
    _saveButton->setAccessibleName(busy ? QString() : accessible);
    _saveSpinner->setVisible(busy);
    // Centres the 20 pixel ring: on a button 96 wide it starts at (96 - 20) / 2 = 38. The button's
    // size can change with its label, so the place is worked out at each redraw.
    if (busy) _saveSpinner->move((_saveButton->width() - 20) / 2, (_saveButton->height() - 20) / 2);
    // For a queue edit this is the whole condition; the running writes checked below do not hold
    // it back.
    bool enabled = form->canSave();
    // The save waits while any write runs, an early payoff included, in every mode.
    if (!queueEdit) enabled = enabled && !form->isSaving && !_isMovingLedger && !_isSavingShared && !_isProcessing;
    if (!enabled && _saveButton->hasFocus()) setFocus(Qt::OtherFocusReason);
    _saveButton->setEnabled(enabled);
}

// ---- closing ----

void DesktopExpenseEntryScreen::close(const QVariant& result) {
    // A finished save, a button and Escape can all ask to close at nearly the same time. Only the
    // first may pop, as a second pop would take away the page beneath. The flag is set before the
    // signal because a slot may call back in here.
    if (_closing) return;
    _closing = true;
    Q_EMIT closeRequested(result);
    if (Navigator* navigator = Navigator::of(this)) navigator->pop(result);
}

// Touches no member after its wait, so it needs no guard of its own. Its callers do go on to use
// the screen and must check that it still exists.
QCoro::Task<bool> DesktopExpenseEntryScreen::confirmDiscardIfDirty() {
    if (!hasUnsavedInput()) co_return true;
    const bool discard = co_await ExpenseEntryDialogs::askDiscardUnsavedInput(this);
    co_return discard;
}

QCoro::Task<void> DesktopExpenseEntryScreen::requestClose() {
    QPointer<DesktopExpenseEntryScreen> self(this);
    const bool discard = co_await confirmDiscardIfDirty();
    // The screen can disappear while the question is open, so its pointer is tested before close()
    // is called on it. A refusal leaves everything as it was.
    if (!self || !discard) co_return;
    close(_hasStartedEditing);
}

QCoro::Task<void> DesktopExpenseEntryScreen::switchToIncome() {
    QPointer<DesktopExpenseEntryScreen> self(this);
    const bool discard = co_await confirmDiscardIfDirty();
    if (!self || !discard) co_return;
    QVariantMap extra{{QStringLiteral("fromTypeTab"), true}};
    // The date is the only input carried over to the income page: the one chosen in the form, or
    // the opening date when no form is ready.
    if (const auto* form = std::get_if<ExpenseEntryReady>(&state())) extra.insert(QStringLiteral("date"), form->date);
    else if (_arguments.date) extra.insert(QStringLiteral("date"), *_arguments.date);
    // Looked up before the pop, while the screen is still in the widget tree.
    Navigator* navigator = Navigator::of(this);
    if (!navigator) co_return;
    // This path goes round close(), so it sets the flag itself to keep a late close request from
    // popping the income page. The pop comes before the push so that the new page replaces this
    // one, and no member is used after it.
    _closing = true;
    navigator->pop();
    navigator->push(QStringLiteral("/income/add"), extra);
}

// ---- dialogs the form asks for ----

// The dialogs' callbacks are named values made before the wait: g++ 12
// destroys converted temporaries of a co_await expression twice.
QCoro::Task<void> DesktopExpenseEntryScreen::showUnlinkWarning() {
    QPointer<DesktopExpenseEntryScreen> self(this);
    // Each answer is sent as an intent, so the form changes through the view model; a click that
    // arrives after the screen is gone does nothing.
    ExpenseEntryDialogs::Action onCancel = [self] { if (self) self->send(DismissUnlinkWarning{}); };
    ExpenseEntryDialogs::Action onConfirm = [self] { if (self) self->send(ConfirmUnlinkFixedExpense{}); };
    QCoro::Task<> shown = ExpenseEntryDialogs::showUnlinkFixedExpenseWarningDialog(this, std::move(onCancel), std::move(onConfirm));
    co_await std::move(shown);
}

QCoro::Task<void> DesktopExpenseEntryScreen::showInstallmentScope() {
    // The answers go straight to the view model and not through send(), so the callbacks need it
    // and not the screen. Holding it weakly keeps an open dialog from prolonging its life.
    std::weak_ptr<ExpenseEntryViewModel> viewModel = _viewModel;
    ExpenseEntryDialogs::Action onAll = [viewModel] { if (auto live = viewModel.lock()) live->confirmInstallmentScopeAll(); };
    ExpenseEntryDialogs::Action onCurrent = [viewModel] { if (auto live = viewModel.lock()) live->confirmInstallmentScopeCurrent(); };
    QCoro::Task<> shown = ExpenseEntryDialogs::showInstallmentScopeDialog(this, std::move(onAll), std::move(onCurrent));
    co_await std::move(shown);
}

// The form is taken by value because the coroutine runs on while the dialog is open, and the view
// model may replace its state in that time.
QCoro::Task<void> DesktopExpenseEntryScreen::showBudgetExclusionConfirmDialog(ExpenseEntryReady form) {
    // Set before the first wait, so a state change during the dialog finds it already raised.
    _budgetExclusionDialogOpen = true;
    QPointer<DesktopExpenseEntryScreen> self(this);
    // The dialog names the expense by its stored shop, not by unsaved typing; with no original row
    // it uses a general label.
    const QString name = form.originalExpense ? form.originalExpense->store
                                              : tr3(QStringLiteral("고정지출"), QStringLiteral("固定支出"), QStringLiteral("Fixed expense"));
    const bool exclude = form.pendingBudgetExclusionValue;
    const QString verb = exclude ? tr3(QStringLiteral("제외"), QStringLiteral("除外"), QStringLiteral("excluded"))
                                 : tr3(QStringLiteral("포함"), QStringLiteral("含む"), QStringLiteral("included"));
    auto* dialog = new ExpenseEntryDialogFrame(this, QStringLiteral("budgetExclusionDialog"));
    dialog->addTitle(tr3(QStringLiteral("고정지출 예산 설정 변경"), QStringLiteral("固定支出の予算設定変更"),
                         QStringLiteral("Fixed expense budget setting change")));
    dialog->addText(tr3(QLatin1Char('"') + name + QStringLiteral("\"에 연결된\n모든 지출 항목이\n월예산에서 ") + verb +
                            QStringLiteral("됩니다.\n\n저장 시 적용됩니다."),
                        QStringLiteral("「") + name + QStringLiteral("」に連結された\nすべての支出項目が\n月予算から") + verb +
                            QStringLiteral("されます。\n\n保存時に適用されます。"),
                        QStringLiteral("All expenses linked to \"") + name + QStringLiteral("\"\nwill be ") + verb +
                            QStringLiteral(" from the monthly budget.\n\nApplied on save.")));
    dialog->addButton(QStringLiteral("cancelButton"), cancelText(), ExpenseEntryDialogFrame::Style::plain,
                      [self] { if (self) self->send(DismissBudgetExclusionDialog{}); });
    dialog->addButton(QStringLiteral("confirmButton"), okText(), ExpenseEntryDialogFrame::Style::filled,
                      [self] { if (self) self->send(ConfirmBudgetExclusionChange{}); });
    // The wait ends only after the pressed button's callback has had its turn. Lowering the flag
    // sooner could let a state that still carries the request open the dialog a second time.
    co_await runDialog(dialog);
    if (!self) co_return;
    _budgetExclusionDialogOpen = false;
}

// ---- messages ----

void DesktopExpenseEntryScreen::showSnack(const QString& message, bool isError) {
    QWidget* area = window();
    if (!area) return;
    if (isError) SnackMessage::of(area)->showMessage(message, 4000, AppColors::danger);
    else SnackMessage::of(area)->showMessage(message, 4000);
}

void DesktopExpenseEntryScreen::showSuccessSnack(const QString& message) {
    if (QWidget* area = window()) SnackMessage::of(area)->showMessage(message, 4000, AppColors::success);
}

void DesktopExpenseEntryScreen::notifyDataChanged() { notifyExpenseDataChanged(_container); }

}  // namespace quillet
