/*
 * Builds the step-by-step form for entering or editing an income and passes the user's edits to
 * the view model as intents. The view model holds the form's values; the widget adds what belongs
 * to the screen: the active step, the keypad's open expression, the chosen ledger and the panel at
 * the bottom. Changes come back through onStateChanged, which closes the page after a save or
 * delete, fills the text fields once in edit mode, and otherwise redraws through render. A save
 * goes to the view model, unless an edited income's ledger was changed; then the move flow runs
 * instead.
 */
#include "features/income/presentation/desktop/income_entry_screen.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "core/shell/shell_providers.h"
#include "core/utils/date_time_merge.h"
#include "features/expense/presentation/desktop/desktop_entry_pickers.h"
#include "features/expense/presentation/entry/expense_entry_form_rules.h"
#include "features/expense/presentation/entry/expense_entry_ledger_selector.h"
#include "features/expense/presentation/entry/expense_entry_rows.h"
#include "features/expense/presentation/entry_keyboard_inset.h"
#include "features/expense/presentation/entry_step_controller.h"
#include "features/expense/presentation/widgets/expense_save_button_label.h"
#include "features/income/data/income_data_source.h"
#include "features/income/presentation/desktop/income_delete_dialog.h"
#include "features/income/presentation/desktop/income_ledger_move_flow.h"
#include "features/income/presentation/income_entry_form_helpers.h"
#include "features/income/presentation/income_entry_view_model.h"
#include "features/income/presentation/income_ledger_move_texts.h"
#include "features/shared_ledger/domain/shared_income_repository.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/calculator_keypad.h"
#include "widgets/category_select_button.h"
#include "widgets/category_select_grid.h"
#include "widgets/entry_field_metrics.h"
#include "widgets/entry_suggestion_anchor.h"
#include "widgets/entry_type_tab_bar.h"
#include "widgets/income_category_name_dialog.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

namespace {

const QString kIncomeEntryScreenTag = QStringLiteral("IncomeEntry");
constexpr int kIncomeRowMinHeight = 56;
// Wait between the keypad's "done" and the focus going to the source field; see pressAmountKey.
constexpr int kIncomeDoneFocusMs = 100;

// An empty objectName leaves the row unnamed; the callers pass one where the widgets inside the
// row carry the names.
EntryFieldRow* incomeRow(const QString& label, QWidget* content, const QString& objectName, bool expandable = false) {
    auto* row = new EntryFieldRow(label, content, expandable);
    if (!objectName.isEmpty()) row->setObjectName(objectName);
    row->setBaseMinimumHeight(kIncomeRowMinHeight);
    return row;
}

}  // namespace

// Reads the arguments, builds the widgets and paints the view model's present state. The intent
// that loads or starts an income is held back until the event loop runs, when the page is
// complete.
IncomeEntryScreen::IncomeEntryScreen(ProviderContainer& container, const QVariantMap& arguments, QWidget* parent)
    : QWidget(parent), _container(container), _viewModel(container.read(incomeEntryViewModelProvider)) {
    setObjectName(QStringLiteral("IncomeEntryScreen"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    const QString id = arguments.value(QStringLiteral("incomeId")).toString();
    // Edit mode depends on this id: the load intent at the end of the constructor dereferences it
    // whenever isEditMode() is true.
    if (!id.isEmpty()) _incomeId = id;
    if (const QDateTime date = incomeEntryArgumentDate(arguments); date.isValid()) _initialDate = date;
    const QString groupId = arguments.value(QStringLiteral("sharedGroupId")).toString().trimmed();
    // A missing or blank group id means the personal ledger.
    _ledger = groupId.isEmpty() ? LedgerRef::personal() : LedgerRef::shared(groupId);
    // Remembers where an edited income came from, while _ledger follows the user's later picks. A
    // new income has no opening ledger, and confirmAndMoveLedger does nothing without one.
    if (isEditMode()) _openingLedger = _ledger;

    _steps = new EntryStepController(container.read(entryKeyboardInsetProvider), [this] { removeTextFocus(); }, this);
    _steps->setStep(EntryStepController::kNone);
    // Connected only after the first setStep, because render uses _body and the rows, which do not
    // exist yet at this point.
    connect(_steps, &EntryStepController::changed, this, &IncomeEntryScreen::render);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // App bar: close, title, delete (edit mode).
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("income_entry_app_bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 8);
    auto* closeButton = new QPushButton(bar);
    closeButton->setObjectName(QStringLiteral("income_entry_close_button"));
    closeButton->setFlat(true);
    closeButton->setIcon(IconFont::icon(QStringLiteral("close"), palette().color(QPalette::WindowText), 24));
    closeButton->setToolTip(tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Close")));
    connect(closeButton, &QPushButton::clicked, this, [this] { close(false); });
    row->addWidget(closeButton);
    auto* title = entryRowLabel(isEditMode() ? tr3(QStringLiteral("수입 수정"), QStringLiteral("収入編集"), QStringLiteral("Edit Income"))
                                                : tr3(QStringLiteral("수입 입력"), QStringLiteral("収入入力"), QStringLiteral("Income Entry")),
                                   18, bar, true);
    title->setObjectName(QStringLiteral("income_entry_title"));
    row->addWidget(title, 1, Qt::AlignCenter);
    auto* deleteButton = new QPushButton(bar);
    deleteButton->setObjectName(QStringLiteral("income_entry_delete_button"));
    deleteButton->setFlat(true);
    deleteButton->setIcon(IconFont::icon(QStringLiteral("delete_outline"), AppColors::danger, 22));
    deleteButton->setToolTip(tr3(QStringLiteral("수입 삭제"), QStringLiteral("収入削除"), QStringLiteral("Delete Income")));
    connect(deleteButton, &QPushButton::clicked, this, [this] { fireAndForget(confirmDelete(), kIncomeEntryScreenTag); });
    // The close button's width on the other side keeps the title centred.
    deleteButton->setFixedWidth(closeButton->sizeHint().width());
    // A new income has nothing to delete, so the button stays as a blank, disabled spacer. Hiding
    // it would take its width out of the layout and shift the title.
    deleteButton->setEnabled(isEditMode());
    if (!isEditMode()) deleteButton->setIcon(QIcon());
    row->addWidget(deleteButton);
    layout->addWidget(bar);

    // A new income can turn into an expense; an edited one cannot.
    if (!isEditMode()) {
        auto* tabs = new EntryTypeTabBar(true, [this] { switchToExpense(); }, 1.0, this);
        tabs->setObjectName(QStringLiteral("income_entry_type_tab"));
        tabs->setContentsMargins(16, 0, 16, 0);
        layout->addWidget(tabs);
    }

    _body = new QStackedWidget(this);
    _loadingPage = new QWidget(_body);
    (new QVBoxLayout(_loadingPage))->addWidget(new ProgressSpinner(32, _loadingPage), 0, Qt::AlignCenter);
    auto* errorPage = new QWidget(_body);
    errorPage->setObjectName(QStringLiteral("income_entry_error"));
    _errorText = entryRowLabel(QString(), 15, errorPage);
    _errorText->setObjectName(QStringLiteral("income_entry_error_text"));
    _errorText->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(errorPage))->addWidget(_errorText, 0, Qt::AlignCenter);
    _formPage = buildForm();
    // The order matters: render picks the error page by its index 1, and the other two by pointer.
    _body->addWidget(_loadingPage);
    _body->addWidget(errorPage);
    _body->addWidget(_formPage);
    layout->addWidget(_body, 1);

    connect(_viewModel.get(), &IncomeEntryViewModel::stateChanged, this, &IncomeEntryScreen::onStateChanged);
    // Keeps the page's own form alive as long as the screen.
    container.listen(incomeEntryViewModelProvider, this, [](const std::shared_ptr<IncomeEntryViewModel>&) {});
    // The ledger row and panel follow the user's shared ledgers.
    container.listen(sharedLedgerAccessProvider, this, [this](const AsyncValue<SharedLedgerAccess>&) { render(); });
    render();

    // After the first frame: the income to edit, or a new one that starts at its category.
    QPointer<IncomeEntryScreen> self(this);
    // The page can be gone before this runs, so it goes through the guarded pointer and not
    // through this.
    singleShot(0, this, [self] {
        if (!self) return;
        if (self->isEditMode()) {
            self->send(LoadIncomeForEdit{*self->_incomeId, self->_ledger.sharedGroupId});
            return;
        }
        self->send(InitNewIncome{self->_initialDate, self->_ledger.sharedGroupId, incomeEntrySeeds(self->_ledger)});
        // Edit mode sets no step here; onStateChanged opens the keypad once the income has been
        // loaded.
        self->startEditing(EntryStepController::kCategory);
    });
}

IncomeEntryScreen::~IncomeEntryScreen() = default;

// Lays out the form page: the card of rows and the save button scroll, while the bottom slot sits
// below the scroll area, so an open panel stays in place. The widgets start empty; render fills
// the labels, and the one-time prefill in onStateChanged fills the two text fields.
QWidget* IncomeEntryScreen::buildForm() {
    auto* page = new QWidget(_body);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("income_entry_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(0);

    auto* card = new QFrame(content);
    card->setObjectName(QStringLiteral("income_entry_form_card"));
    card->setStyleSheet(QStringLiteral("#income_entry_form_card { background: palette(base); border: 1px solid rgba(100,116,139,40);"
                                       " border-radius: 16px; }"));
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);

    _ledgerField = new EntryLedgerField(card);
    _ledgerField->setObjectName(QStringLiteral("income_entry_ledger_field"));
    _ledgerField->row()->setBaseMinimumHeight(kIncomeRowMinHeight);
    _ledgerField->row()->setTapAction([this] { startEditing(EntryStepController::kLedger); });
    rows->addWidget(_ledgerField);

    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(16);
    _dateChip = entryChipButton(QStringLiteral("income_entry_date_field"), QStringLiteral("calendar_today"), chips);
    _timeChip = entryChipButton(QStringLiteral("income_entry_time_field"), QStringLiteral("schedule"), chips);
    connect(_dateChip, &QPushButton::clicked, this, [this] { fireAndForget(showDatePicker(), kIncomeEntryScreenTag); });
    connect(_timeChip, &QPushButton::clicked, this, [this] { fireAndForget(showTimePicker(), kIncomeEntryScreenTag); });
    chipRow->addWidget(_dateChip);
    chipRow->addWidget(_timeChip);
    chipRow->addStretch(1);
    rows->addWidget(incomeRow(tr3(QStringLiteral("일시"), QStringLiteral("日時"), QStringLiteral("Date & Time")), chips, QString(), true));

    _categoryText = entryRowLabel(QString(), 15, nullptr);
    _categoryText->setObjectName(QStringLiteral("income_entry_category_text"));
    _categoryRow = incomeRow(tr3(QStringLiteral("카테고리"), QStringLiteral("カテゴリー"), QStringLiteral("Category")), _categoryText,
                             QStringLiteral("income_entry_category_field"));
    _categoryRow->setTapAction([this] { startEditing(EntryStepController::kCategory); });
    rows->addWidget(_categoryRow);

    _amountText = entryRowLabel(QString(), 16, nullptr, true);
    _amountText->setObjectName(QStringLiteral("income_entry_amount_text"));
    _amountRow = incomeRow(tr3(QStringLiteral("금액"), QStringLiteral("金額"), QStringLiteral("Amount")), _amountText,
                           QStringLiteral("income_entry_amount_field"));
    _amountRow->setTapAction([this] { startEditing(EntryStepController::kAmount); });
    rows->addWidget(_amountRow);

    _sourceField = new QLineEdit;
    _sourceField->setObjectName(QStringLiteral("income_entry_source_field"));
    _sourceField->setFrame(false);
    _sourceField->setStyleSheet(QStringLiteral("font-size: 15px; background: transparent;"));
    _sourceField->setPlaceholderText(tr3(QStringLiteral("입력 (선택)"), QStringLiteral("入力（任意）"), QStringLiteral("Enter (optional)")));
    // setText emits textChanged as well. The flag keeps text set by the code, such as the prefill,
    // from being sent back as if the user had typed it.
    connect(_sourceField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!_settingTexts) send(UpdateIncomeSource{text});
    });
    // The keyboard's "next": on to the memo.
    connect(_sourceField, &QLineEdit::returnPressed, this, [this] { _memoField->setFocus(Qt::TabFocusReason); });
    // The page's eventFilter sees this field's events before the field does, which is how focus
    // changes and keys in it reach the step controller.
    _sourceField->installEventFilter(this);
    _sourceRow = incomeRow(tr3(QStringLiteral("분류"), QStringLiteral("分類"), QStringLiteral("Type")), _sourceField, QString());
    rows->addWidget(_sourceRow);
    // The query goes through a member function, so it uses the ledger chosen at the time of typing
    // and not the one the page opened with.
    new EntrySuggestionAnchor(
        _sourceField, [this](QString query) { return fetchSourceSuggestions(std::move(query)); },
        [this](const QString& picked) {
            send(UpdateIncomeSource{picked});
            AnalyticsService::instance().logEntrySuggestionPicked(QStringLiteral("income_source"));
        });

    const EntryMemoBox memoBox = buildEntryMemoBox(QStringLiteral("income_entry_memo_field"), QStringLiteral("income_entry_memo_newline"));
    QWidget* memo = memoBox.box;
    _memoField = memoBox.field;
    _memoNewline = memoBox.newline;
    // One to four lines: it grows with the text up to four.
    const int line = _memoField->fontMetrics().lineSpacing();
    _memoField->setFixedHeight(line + 12);
    _memoField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(_memoField, &QPlainTextEdit::textChanged, this, [this, line] {
        const int count = int(_memoField->document()->lineCount());
        // With a line spacing of 18, one line gives 18 + 12 = 30, three lines give 66, and seven
        // are clamped to four and give 84. The scroll bar appears only from the fifth line on.
        _memoField->setFixedHeight(line * std::clamp(count, 1, 4) + 12);
        _memoField->setVerticalScrollBarPolicy(count > 4 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (!_settingTexts) send(UpdateIncomeMemo{_memoField->toPlainText()});
    });
    _memoField->installEventFilter(this);
    connect(_memoNewline, &QPushButton::clicked, this, [this] {
        // setPlainText would send the memo through textChanged. The flag mutes that, and the text
        // returned here is sent once, after the field has been updated.
        const QString text = breakMemoLineAtCaret(_memoField, [this](const QString& next) {
            _settingTexts = true;
            _memoField->setPlainText(next);
            _settingTexts = false;
        });
        send(UpdateIncomeMemo{text});
    });
    _memoRow = incomeRow(tr3(QStringLiteral("메모"), QStringLiteral("メモ"), QStringLiteral("Memo")), memo, QString(), true);
    rows->addWidget(_memoRow);

    _errorLine = entryRowLabel(QString(), 14, card);
    _errorLine->setObjectName(QStringLiteral("income_entry_error_line"));
    _errorLine->setWordWrap(true);
    _errorLine->setContentsMargins(20, 8, 20, 8);
    _errorLine->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
    rows->addWidget(_errorLine);
    column->addWidget(card);

    column->addSpacing(16);
    _saveButton = new QPushButton(content);
    _saveButton->setObjectName(QStringLiteral("income_entry_save_button"));
    _saveButton->setFixedHeight(52);
    _saveButton->setStyleSheet(QStringLiteral("QPushButton { background: #00B4B4; color: white; border: none; border-radius: 12px;"
                                              " font-size: 16px; font-weight: 600; }"
                                              "QPushButton:disabled { background: #F1F5F9; color: #94A3B8; }"));
    // The button has no text of its own. This layout holds the spinner and the label that
    // renderSaveButton creates, and one of the two shows at a time.
    auto* inside = new QVBoxLayout(_saveButton);
    inside->setContentsMargins(ExpenseSaveButtonLabel::verticalPadding(true));
    _saveSpinner = new ProgressSpinner(20, _saveButton);
    _saveSpinner->setColour(Qt::white);
    _saveSpinner->hide();
    inside->addWidget(_saveSpinner, 0, Qt::AlignCenter);
    connect(_saveButton, &QPushButton::clicked, this, [this] { fireAndForget(onSaveTapped(), kIncomeEntryScreenTag); });
    column->addWidget(_saveButton);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // The bottom slot: one panel, or the room the keyboard is leaving.
    _bottomSlot = new QWidget(page);
    _bottomSlot->setObjectName(QStringLiteral("income_entry_bottom_slot"));
    new QVBoxLayout(_bottomSlot);
    _bottomSlot->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_bottomSlot);
    return page;
}

// ---- state ----

const IncomeEntryUiState& IncomeEntryScreen::state() const { return _viewModel->state(); }

// Null unless the form is in its ready state. The pointer leads into the current state, so it can
// be stale after an intent or a co_await; fetch it again there, or copy what is needed beforehand.
const IncomeEntryReady* IncomeEntryScreen::ready() const { return std::get_if<IncomeEntryReady>(&state()); }

// Nothing is returned to the caller: the effect of an intent, including a finished save, shows up
// as a state change in onStateChanged.
void IncomeEntryScreen::send(IncomeEntryIntent intent) { fireAndForget(_viewModel->onIntent(std::move(intent)), kIncomeEntryScreenTag); }

// Gives an empty list while access is loading, has failed or is not in its ready form. renderRows
// hides the ledger row in that case, so the user cannot open the ledger panel from it.
QList<SharedLedgerGroup> IncomeEntryScreen::knownGroups() const {
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    if (!access.hasValue()) return {};
    const auto* readyAccess = std::get_if<SharedLedgerAccessReady>(&*access);
    return readyAccess ? readyAccess->groups : QList<SharedLedgerGroup>();
}

// Three cases: a saved or deleted income closes the page and returns early, the first loaded state
// in edit mode fills the fields, and then whatever is left is simply drawn.
void IncomeEntryScreen::onStateChanged() {
    if (const auto* saved = std::get_if<IncomeEntrySaved>(&state())) {
        // Read before render() and the change notice run, since saved points into the view model's
        // state.
        const bool deleted = saved->wasDeleted;
        // The saved state is neither an error nor ready, so this shows the loading page while the
        // page is on its way out.
        render();
        notifyExpenseDataChanged(_container);
        const QString message =
            deleted ? tr3(QStringLiteral("수입이 삭제되었습니다"), QStringLiteral("収入を削除しました"), QStringLiteral("Income deleted"))
            : !isEditMode() ? tr3(QStringLiteral("수입이 저장되었습니다"), QStringLiteral("収入を保存しました"), QStringLiteral("Income saved"))
                            : tr3(QStringLiteral("수입이 수정되었습니다"), QStringLiteral("収入を更新しました"), QStringLiteral("Income updated"));
        // The message belongs to the window and not to this page, because the page closes in the
        // next step.
        if (QWidget* area = window()) SnackMessage::of(area)->showMessage(message, 4000, AppColors::success);
        close(true);
        return;
    }
    const IncomeEntryReady* form = ready();
    // Waits for a ready state that carries an editingIncomeId. After that _prefilled stays true,
    // so the states that follow the user's own typing do not reset the text or the cursor.
    if (form && isEditMode() && !_prefilled && form->editingIncomeId) {
        // Once per page: the loaded values go into the fields, and the keypad
        // opens on the stored amount.
        _prefilled = true;
        _settingTexts = true;
        _sourceField->setText(form->source);
        _memoField->setPlainText(form->memo);
        _settingTexts = false;
        openKeypadOn(form->amount);
        _steps->setStep(EntryStepController::kAmount);
        // The page itself takes the focus, so that digits typed on a hardware keyboard arrive in
        // keyPressEvent and not in a text field.
        setFocus(Qt::OtherFocusReason);
    }
    render();
}

// ---- rendering ----

void IncomeEntryScreen::render() {
    // Draws from the current state, step, ledger and keypad, so it can be called again after a
    // change to one of them. It does not write to the source and memo fields, which keeps the
    // user's cursor where it is.
    const IncomeEntryUiState& current = state();
    if (const auto* error = std::get_if<IncomeEntryError>(&current)) {
        _errorText->setText(error->message);
        _body->setCurrentIndex(1);
    } else if (const IncomeEntryReady* form = ready()) {
        _body->setCurrentWidget(_formPage);
        renderRows(*form);
        renderSaveButton(*form);
        renderBottomSlot(*form);
    } else {
        _body->setCurrentWidget(_loadingPage);
    }
}

void IncomeEntryScreen::renderRows(const IncomeEntryReady& form) {
    const int step = _steps->activeStep();
    const QList<SharedLedgerGroup> groups = knownGroups();
    _ledgerField->setVisible(!groups.isEmpty());
    if (!groups.isEmpty())
        _ledgerField->render(incomeLedgerName(_ledger, groups), _ledger.isShared(), false, step == EntryStepController::kLedger);

    _dateChip->setText(desktopEntryDateLabel(form.date, Clock::current().today()));
    _timeChip->setText(desktopEntryTimeLabel(form.date));

    _categoryRow->setActive(step == EntryStepController::kCategory);
    // An empty id means that nothing is chosen yet and gives the grey prompt. An id that
    // selectedCategory() cannot resolve is shown as "Other", so the row does not look unset when
    // the income does have a category.
    if (form.categoryId.isEmpty()) {
        _categoryText->setText(tr3(QStringLiteral("선택"), QStringLiteral("選択"), QStringLiteral("Select")));
        _categoryText->setStyleSheet(QStringLiteral("color: #94A3B8;"));
    } else {
        const std::optional<IncomeCategory> category = form.selectedCategory();
        _categoryText->setText(category ? category->name : tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other")));
        _categoryText->setStyleSheet(QStringLiteral("font-weight: 500;"));
    }

    _amountRow->setActive(step == EntryStepController::kAmount);
    _amountText->setText(amountDisplayText());
    // An amount of 0 is grey like a prompt, unless an expression is open: then the row is coloured
    // even though the form's amount is still 0.
    const bool highlighted = form.amount != 0 || (_keypad.isExpressionMode && !_keypad.expression.isEmpty());
    _amountText->setStyleSheet(highlighted ? QStringLiteral("color: #00B4B4;") : QStringLiteral("color: #94A3B8;"));

    // Source and memo share one step, so the step alone cannot tell which row is active; the focus
    // decides.
    _sourceRow->setActive(step == EntryStepController::kTextInput && _sourceField->hasFocus());
    _memoRow->setActive(step == EntryStepController::kTextInput && _memoField->hasFocus());
    _memoNewline->setVisible(_memoField->hasFocus());

    _errorLine->setVisible(form.errorMessage.has_value());
    _errorLine->setText(form.errorMessage.value_or(QString()));
}

void IncomeEntryScreen::renderSaveButton(const IncomeEntryReady& form) {
    // Busy covers both ways of saving: the view model's own save and a running ledger move. While
    // busy, the spinner replaces the label and the button is disabled.
    const bool busy = form.isSaving || _moving;
    const std::optional<QString> target =
        !busy && isLedgerMovePending() ? std::optional<QString>(incomeLedgerName(_ledger, knownGroups())) : std::nullopt;
    // The label is rebuilt only when the target changes, for instance from none to "Family" and
    // back again. The null check is for the first call, when both targets are empty and would
    // compare equal.
    if (!_saveLabel || target != _shownMoveTarget) {
        _shownMoveTarget = target;
        // Deleting at once, and not later, takes the old label out of the button's layout before
        // the new one is added.
        delete _saveLabel;
        _saveLabel = new ExpenseSaveButtonLabel(tr3(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save")), target, 16,
                                                QFont::DemiBold, _saveButton);
        _saveLabel->setObjectName(QStringLiteral("income_entry_save_label"));
        // Clicks on the text have to reach the button underneath.
        _saveLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        _saveButton->layout()->addWidget(_saveLabel);
    }
    const bool enabled = form.canSave() && !busy;
    _saveLabel->setStyleSheet(enabled ? QStringLiteral("QLabel { color: white; }") : QStringLiteral("QLabel { color: #94A3B8; }"));
    _saveLabel->setVisible(!busy);
    _saveSpinner->setVisible(busy);
    // Has to come before setEnabled: Qt moves the focus on to the next widget when the focused one
    // is disabled, and that could be a text field.
    if (!enabled && _saveButton->hasFocus()) setFocus(Qt::OtherFocusReason);
    _saveButton->setEnabled(enabled);
}

// Swaps the panel under the form. The key describes what the panel shows, and a new panel is built
// only when the key differs from the last one, so repeated renders keep the same keypad and the
// grid's scroll position. An empty key means no panel, and the slot is hidden.
void IncomeEntryScreen::renderBottomSlot(const IncomeEntryReady& form) {
    const int step = _steps->activeStep();
    // Used only for the placeholder's height. If the panel height were 300, an inset of 120 would
    // leave 180 for the placeholder, and an inset of 300 or more would leave 0.
    const double inset = _container.read(entryKeyboardInsetProvider)->bottomInset();
    QString key;
    if (step == EntryStepController::kCategory) {
        // With category a selected out of a and b the key reads "category|a|a=Salary|b=Bonus", so
        // a new selection, an added category or a changed name rebuilds the grid.
        key = QStringLiteral("category|") + form.categoryId;
        for (const IncomeCategory& category : form.categories) key += u'|' + category.id + u'=' + category.name;
    } else if (step == EntryStepController::kAmount) {
        // A constant key: typing changes the amount but must not replace the keypad under the
        // user's finger.
        key = QStringLiteral("amount");
    } else if (step == EntryStepController::kLedger) {
        key = QStringLiteral("ledger|") + _ledger.toString();
        for (const SharedLedgerGroup& group : knownGroups()) key += u'|' + group.id + u'=' + group.name;
    } else if (_steps->isKeyboardSwitching()) {
        key = QStringLiteral("handoff");
    }
    if (key != _panelKey) {
        _panelKey = key;
        if (_panel) {
            // Gone on the next turn; until then it no longer answers to its name.
            _panel->setObjectName(QString());
            _panel->hide();
            _panel->deleteLater();
            _panel = nullptr;
        }
        if (step == EntryStepController::kCategory) {
            _panel = buildCategoryPanel(form);
        } else if (step == EntryStepController::kAmount) {
            auto* keypad = new CalculatorKeypad(_bottomSlot);
            keypad->setObjectName(QStringLiteral("income_entry_amount_keypad"));
            connect(keypad, &CalculatorKeypad::keyPressed, this, &IncomeEntryScreen::pressAmountKey);
            _panel = keypad;
        } else if (step == EntryStepController::kLedger) {
            _panel = buildEntryLedgerPanel(_bottomSlot, QStringLiteral("income_entry_ledger_panel"), _ledger,
                                           incomeLedgerName(LedgerRef::personal(), {}), knownGroups(),
                                           [this](const LedgerRef& picked) { pickLedger(picked); });
        } else if (!key.isEmpty()) {
            // An empty widget that holds the room open between a panel and the keyboard, so the
            // form does not jump during the switch.
            _panel = new QWidget(_bottomSlot);
            _panel->setObjectName(QStringLiteral("income_entry_keyboard_transition"));
        }
        if (_panel) _bottomSlot->layout()->addWidget(_panel);
    }
    // The placeholder shrinks by what the keyboard already covers.
    const int height = key == QLatin1String("handoff") ? int(std::clamp(kPanelHeight - inset, 0.0, double(kPanelHeight))) : kPanelHeight;
    _bottomSlot->setVisible(_panel != nullptr);
    if (_panel) _bottomSlot->setFixedHeight(height);
}

// Lays out one cell for each category and the "add" cell at the end. The selected look is fixed
// when a cell is created, which is why renderBottomSlot puts the selected id into its key.
QWidget* IncomeEntryScreen::buildCategoryPanel(const IncomeEntryReady& form) {
    auto* panel = new QWidget(_bottomSlot);
    panel->setObjectName(QStringLiteral("income_entry_category_panel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->addWidget(
        entryRowLabel(tr3(QStringLiteral("카테고리 선택"), QStringLiteral("カテゴリー選択"), QStringLiteral("Select Category")), 16, panel, true));
    auto* scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QList<QWidget*> cells;
    for (const IncomeCategory& category : form.categories) {
        // The callback keeps its own copy of the id, because the panel stays on screen after the
        // form state it was built from has been replaced.
        const QString id = category.id;
        auto* cell = new CategorySelectButton(category.name, QStringLiteral("payments"), id == form.categoryId, [this, id] { pickCategory(id); });
        cell->setObjectName(QStringLiteral("income_entry_category_") + id);
        cells << cell;
    }
    auto* add = new CategoryAddSelectButton([this] { fireAndForget(showAddCategoryDialog(), kIncomeEntryScreenTag); });
    add->setObjectName(QStringLiteral("income_entry_category_add"));
    cells << add;
    scroll->setWidget(new CategorySelectGrid(cells));
    layout->addWidget(scroll, 1);
    return panel;
}

QString IncomeEntryScreen::amountDisplayText() const {
    const IncomeEntryReady* form = ready();
    return entry_form::amountRowText(form ? form->amount : 0, _keypad.expression, _keypad.isExpressionMode,
                                     *_container.read(currencyFormatterProvider));
}

// ---- input aids ----

void IncomeEntryScreen::removeTextFocus() { takeEntryFocus(this); }

// Hands the form's amount to the keypad; startEditing, pickCategory and the prefill call it just
// before the amount step opens. It leaves the expression and its mode alone.
void IncomeEntryScreen::openKeypadOn(qint64 formAmount) {
    // An expression left open stays: the keys go on extending it.
    _keypad.replaceOnNextDigit = true;
    _keypad.keypadAmount = formAmount;
}

// The text focus goes first and the step is set last, because losing focus passes through
// eventFilter, which works on the same step controller.
void IncomeEntryScreen::startEditing(int step) {
    removeTextFocus();
    if (step == EntryStepController::kAmount) {
        const IncomeEntryReady* form = ready();
        openKeypadOn(form ? form->amount : 0);
    }
    _steps->startEditing(step);
    render();
}

void IncomeEntryScreen::applyAmount(qint64 amount) { send(UpdateIncomeAmount{amount}); }

// Takes keys from the on-screen keypad and, through keyPressEvent, from a hardware keyboard. The
// rules sit in the free function; this method stores the keypad it returns and carries out the
// amount and step that may come with it. Without a ready form the key is dropped.
void IncomeEntryScreen::pressAmountKey(const QString& key) {
    const IncomeEntryReady* form = ready();
    if (!form) return;
    // The qualified name is needed, since inside the class the plain name finds this member and
    // not the free function.
    const EntryAmountKeyOutcome outcome = quillet::pressAmountKey(_keypad, key, form->amount, EntryAmountKeyRules::income());
    _keypad = outcome.keypad;
    // Tests whether there is an amount and not whether it is nonzero, so a 0 is sent too.
    if (outcome.amount) applyAmount(*outcome.amount);
    // An outcome without a step does not compare equal to kNone, so it passes both branches and
    // the panel stays as it is. kNone closes the panel; another step leads on to text input.
    if (outcome.activeStep == EntryStepController::kNone) {
        _steps->setStep(EntryStepController::kNone);
    } else if (outcome.activeStep) {
        // "done": on to the source, typed with the keyboard.
        _steps->enterTextInput();
        QPointer<QLineEdit> source(_sourceField);
        singleShot(kIncomeDoneFocusMs, this, [source] {
            if (source) source->setFocus(Qt::OtherFocusReason);
        });
    }
    render();
}

// Presses "=" for the user when an expression is still open, so that a save takes its result: with
// 1200+300 left in the keypad, 1500 is sent to the form. Without an open expression it does
// nothing.
void IncomeEntryScreen::confirmPendingExpression() {
    if (!_keypad.isExpressionMode || _keypad.expression.isEmpty()) return;
    const bool fresh = _keypad.replaceOnNextDigit;
    const IncomeEntryReady* form = ready();
    const EntryAmountKeyOutcome outcome = quillet::pressAmountKey(_keypad, QStringLiteral("="), form ? form->amount : 0, EntryAmountKeyRules::income());
    _keypad = outcome.keypad;
    // The "=" key may change this flag. The earlier value goes back, so that if the save does not
    // go ahead, the next digit is treated as it would have been before.
    _keypad.replaceOnNextDigit = fresh;
    if (outcome.amount) applyAmount(*outcome.amount);
}

// Picking a category also opens the amount keypad. A new income therefore runs from category to
// amount, from there with "done" to the source, and with Return to the memo.
void IncomeEntryScreen::pickCategory(const QString& categoryId) {
    send(SelectIncomeCategory{categoryId});
    const IncomeEntryReady* form = ready();
    openKeypadOn(form ? form->amount : 0);
    _steps->setStep(EntryStepController::kAmount);
    setFocus(Qt::OtherFocusReason);
    render();
}

void IncomeEntryScreen::pickLedger(const LedgerRef& picked) {
    // Picking the current ledger again only closes the panel. No intent is sent, so the chosen
    // category stays.
    if (picked == _ledger) {
        removeTextFocus();
        _steps->setStep(EntryStepController::kNone);
        return;
    }
    // Set before the intent and the step change, since the renders they cause read _ledger for the
    // row, the panel and the save label. For an edited income the move itself waits until the user
    // saves.
    _ledger = picked;
    send(SwitchIncomeLedger{picked.isShared() ? picked.sharedGroupId : std::nullopt, incomeEntrySeeds(picked)});
    // The categories are the new ledger's: choose again.
    startEditing(EntryStepController::kCategory);
}

QCoro::Task<void> IncomeEntryScreen::showAddCategoryDialog() {
    QPointer<IncomeEntryScreen> self(this);
    const std::optional<QString> name = co_await IncomeCategoryNameDialog::ask(
        this, tr3(QStringLiteral("카테고리 추가"), QStringLiteral("カテゴリー追加"), QStringLiteral("Add Category")), QString(),
        tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")));
    // The page can be destroyed while the dialog is open, so self is checked before send touches a
    // member. A missing or empty name adds nothing.
    if (!self || !name || name->isEmpty()) co_return;
    send(AddIncomeCategoryInline{*name});
}

QCoro::Task<void> IncomeEntryScreen::showDatePicker() {
    const IncomeEntryReady* form = ready();
    if (!form) co_return;
    // Copied now, because form may no longer be valid once the picker returns.
    const QDateTime current = form->date;
    _steps->closeForPicker();
    QPointer<IncomeEntryScreen> self(this);
    const entry_form::DatePickerBounds bounds = entry_form::datePickerBounds(current, Clock::current().today());
    const std::optional<QDate> picked = co_await pickEntryDate(this, bounds.initial, bounds.first, bounds.last);
    // Besides a destroyed page and a cancelled picker, the form may have left its ready state
    // during the wait; then there is nothing to update.
    if (!self || !picked || !ready()) co_return;
    // Only the day changes: 14:30 on the 5th with the 9th picked becomes 14:30 on the 9th.
    send(SelectIncomeDate{withPickedDay(current, *picked)});
}

// Works like showDatePicker, with the same checks after the wait, but replaces the time and keeps
// the day.
QCoro::Task<void> IncomeEntryScreen::showTimePicker() {
    const IncomeEntryReady* form = ready();
    if (!form) co_return;
    const QDateTime current = form->date;
    _steps->closeForPicker();
    QPointer<IncomeEntryScreen> self(this);
    const std::optional<QTime> picked = co_await pickEntryTime(this, current.time());
    if (!self || !picked || !ready()) co_return;
    send(SelectIncomeDate{withPickedTime(current, *picked)});
}

// Looks in the group's incomes when a shared ledger is chosen and in the personal store otherwise.
// The query is taken by value, so it lives in the coroutine's own frame across the wait.
QCoro::Task<QStringList> IncomeEntryScreen::fetchSourceSuggestions(QString query) {
    if (const std::optional<QString> groupId = _ledger.sharedGroupId) {
        // The local pointer keeps the repository alive during the wait, and no member is read
        // afterwards.
        const std::shared_ptr<SharedIncomeRepository> shared = _container.read(sharedIncomeRepositoryProvider);
        QStringList found = co_await shared->suggestSources(*groupId, query);
        co_return found;
    }
    try {
        co_return IncomeDataSource().suggestSources(query);
    } catch (...) {
        co_return QStringList();  // no suggestions when the store cannot be read
    }
}

// ---- save, move, delete ----

QCoro::Task<void> IncomeEntryScreen::onSaveTapped() {
    // Comes first, because it can change the amount that canSave() judges; the form is fetched
    // only after it. The check below also stops a second tap while a save or a move is running.
    confirmPendingExpression();
    const IncomeEntryReady* form = ready();
    if (!form || !form->canSave() || form->isSaving || _moving) co_return;
    // The move flow is given the form's fields itself, so this branch sends no SaveIncome.
    if (isLedgerMovePending()) {
        co_await confirmAndMoveLedger();
        co_return;
    }
    send(SaveIncome{});
}

// Runs the move flow for an edited income and closes the page with "moved" if it succeeds. If the
// flow ends without a move, the page stays open with its input and can be saved again.
QCoro::Task<void> IncomeEntryScreen::confirmAndMoveLedger() {
    const IncomeEntryReady* form = ready();
    if (_moveRunning || !form || !_openingLedger || !_incomeId) co_return;
    // Set before the flow starts, so a second tap while the user is still being asked cannot start
    // another one. _moving follows only after the confirmation and is what turns on the spinner.
    _moveRunning = true;
    QPointer<IncomeEntryScreen> self(this);
    // Clears both flags and redraws after a move, a refusal or an exception. It goes through the
    // guarded pointer, as the page may be gone by then.
    const auto settle = [self] {
        if (!self) return;
        self->_moveRunning = false;
        self->_moving = false;
        self->render();
    };
    std::function<void()> onConfirmed = [self] {
        if (!self) return;
        self->_moving = true;
        self->render();
    };
    bool moved = false;
    try {
        // The fields are taken from form before the wait; form is not used after it.
        QCoro::Task<bool> flow = runIncomeLedgerMoveFlow(this, _container, incomeLedgerMoveFields(*form), knownGroups(), *_incomeId,
                                                         std::move(onConfirmed), *_openingLedger, _ledger);
        moved = co_await std::move(flow);
    } catch (...) {
        // The flags are cleared before the exception goes on to the caller; otherwise the save
        // button would stay disabled.
        settle();
        throw;
    }
    // The guard is checked before _container and close(), which both belong to the page.
    if (moved && self) {
        notifyExpenseDataChanged(_container);
        close(QStringLiteral("moved"));
    }
    // Also runs after close(), which may have taken the page away; settle then finds self empty
    // and does nothing.
    settle();
}

QCoro::Task<void> IncomeEntryScreen::confirmDelete() {
    // Without a loaded form there is no income to delete yet, so the question is not asked.
    if (!isEditMode() || !ready()) co_return;
    QPointer<IncomeEntryScreen> self(this);
    const bool confirmed = co_await askDeleteIncome(this);
    // The page does not close here. A finished deletion arrives in onStateChanged as a saved state
    // with wasDeleted set.
    if (self && confirmed) send(DeleteIncome{});
}

// ---- leaving ----

void IncomeEntryScreen::close(const QVariant& result) {
    // Lets the page leave only once; a second call is ignored, also after switchToExpense has set
    // the flag. The results used here are false for leaving, true for saved or deleted, and
    // "moved".
    if (_closing) return;
    // Set before the signal goes out, so that a receiver that calls close() again cannot pop a
    // second page.
    _closing = true;
    Q_EMIT closeRequested(result);
    if (Navigator* navigator = Navigator::of(this)) navigator->pop(result);
}

void IncomeEntryScreen::switchToExpense() {
    if (isEditMode() || _closing) return;
    // Carries over what fits an expense: the form's date, or the opening date if the form is not
    // ready, and the ledger if it is a shared one. Amount, category, source and memo are not
    // passed on.
    QVariantMap extra{{QStringLiteral("fromTypeTab"), true}};
    if (const IncomeEntryReady* form = ready()) extra.insert(QStringLiteral("date"), form->date);
    else if (_initialDate) extra.insert(QStringLiteral("date"), *_initialDate);
    if (_ledger.isShared()) extra.insert(QStringLiteral("initialLedger"), QVariant::fromValue(_ledger));
    Navigator* navigator = Navigator::of(this);
    // Checked before _closing is set, so without a navigator the page stays usable.
    if (!navigator) return;
    // Replaces this page: the expense form takes its place.
    _closing = true;
    // Pop has to come before push, or it would remove the new expense page. The navigator was
    // looked up beforehand, while this page was still on it. closeRequested is not emitted on this
    // path.
    navigator->pop(false);
    navigator->push(QStringLiteral("/expense/add"), extra);
}

// ---- keys and focus ----

void IncomeEntryScreen::keyPressEvent(QKeyEvent* event) {
    // Keys that the open panel does not use go on to the base class, and from there, if ignored,
    // to the parent widget.
    if (handleEntryPanelKey(*_steps, event, [this](const QString& key) { pressAmountKey(key); })) return;
    QWidget::keyPressEvent(event);
}

// Handles the events of the source and memo fields. Returning true keeps an event from the field;
// the others reach it as usual.
bool IncomeEntryScreen::eventFilter(QObject* watched, QEvent* event) {
    if (handleEntryTextFieldEvent(*_steps, watched, event, _sourceField, _memoField, [this] { render(); }, [this] { removeTextFocus(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillet
