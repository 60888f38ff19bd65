/*
 * Builds the desktop form for a new or existing income and keeps it in step with its view model.
 * Edits leave as intents through send(), and each new state comes back through onStateChanged() to
 * render(), which chooses the loading, error or form page. Save either sends SaveIncome or, when a
 * ledger move is pending, runs the move flow, which reports back to this screen directly. Closing
 * by hand first asks about unsaved input, while a finished save, delete or move closes at once.
 * The coroutines hold the screen in a QPointer, since it can be destroyed while a dialog is open.
 */
#include "features/income/presentation/desktop/desktop_income_entry_screen.h"

#include "base/fire_and_forget.h"
#include "core/constants/app_limits.h"
#include "core/currency/currency_config.h"
#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "core/shell/shell_providers.h"
#include "core/utils/date_time_merge.h"
#include "data/default_categories.h"
#include "features/expense/presentation/desktop/desktop_entry_pickers.h"
#include "features/expense/presentation/widgets/expense_entry_dialogs.h"
#include "features/expense/presentation/widgets/expense_save_button_label.h"
#include "features/income/data/income_data_source.h"
#include "features/income/presentation/desktop/income_delete_dialog.h"
#include "features/income/presentation/desktop/income_ledger_move_flow.h"
#include "features/income/presentation/income_entry_form_helpers.h"
#include "features/income/presentation/income_entry_view_model.h"
#include "features/income/presentation/income_ledger_move_texts.h"
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/desktop_entry_form.h"
#include "widgets/digits_only_validator.h"
#include "widgets/entry_field_metrics.h"
#include "widgets/entry_suggestion_anchor.h"
#include "widgets/entry_type_tab_bar.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>


#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

const QString kDesktopIncomeEntryTag = QStringLiteral("DesktopIncomeEntry");
constexpr int kIncomeFormMaxWidth = 600;
// Ten digits reach 9,999,999,999, too much for a 32-bit int, which is why the amount travels as a
// 64-bit value.
constexpr int kIncomeAmountMaxDigits = 10;
// The item data that names a category entry of the drop-down.
constexpr int kIncomeCategoryKeyRole = Qt::UserRole + 1;

// The won sign is also the answer for any code other than the two tested.
QString incomeCurrencySuffix(const QString& code) {
    if (code == QLatin1String("USD")) return QStringLiteral("$");
    if (code == QLatin1String("JPY")) return QStringLiteral("円");
    return QStringLiteral("원");
}

}  // namespace

// Order matters here: the widgets come first, then the listeners, then one render(), which
// dereferences those widgets, and last the queued intent that starts the form.
DesktopIncomeEntryScreen::DesktopIncomeEntryScreen(ProviderContainer& container, const QVariantMap& arguments, QWidget* parent)
    : QWidget(parent), _container(container), _viewModel(container.read(incomeEntryViewModelProvider)) {
    setObjectName(QStringLiteral("DesktopIncomeEntryScreen"));
    // The screen must be able to hold the focus itself: renderAppBar() and showEvent() park it
    // here when no child should have it.
    setFocusPolicy(Qt::StrongFocus);
    const QString id = arguments.value(QStringLiteral("incomeId")).toString();
    // A missing argument reads as an empty string and leaves _incomeId unset, which starts a new
    // income further down.
    if (!id.isEmpty()) _incomeId = id;
    if (const QDateTime date = incomeEntryArgumentDate(arguments); date.isValid()) _initialDate = date;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Title row: close, title, delete, save.
    auto* appBar = new QWidget(this);
    appBar->setObjectName(QStringLiteral("desktop_income_app_bar"));
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(12, 10, 16, 10);
    _closeButton = desktopEntryCloseButton(QStringLiteral("desktop_income_close_button"), appBar);
    connect(_closeButton, &QToolButton::clicked, this, [this] { fireAndForget(requestClose(), kDesktopIncomeEntryTag); });
    bar->addWidget(_closeButton);
    _title = new QLabel(isEditMode() ? tr3(QStringLiteral("수입 수정"), QStringLiteral("収入編集"), QStringLiteral("Edit Income"))
                                     : tr3(QStringLiteral("수입 입력"), QStringLiteral("収入入力"), QStringLiteral("Income Entry")),
                        appBar);
    _title->setObjectName(QStringLiteral("desktop_income_title"));
    QFont titleFont = _title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    _title->setFont(titleFont);
    bar->addWidget(_title);
    bar->addStretch(1);
    _deleteButton = new QPushButton(appBar);
    _deleteButton->setObjectName(QStringLiteral("desktop_income_delete_button"));
    _deleteButton->setIcon(IconFont::icon(QStringLiteral("delete_outline"), AppColors::danger, 22));
    _deleteButton->setToolTip(tr3(QStringLiteral("수입 삭제"), QStringLiteral("収入削除"), QStringLiteral("Delete Income")));
    _deleteButton->setFlat(true);
    // The button exists in both modes and is hidden for a new income, so renderAppBar() can
    // address it without a null check.
    _deleteButton->setVisible(isEditMode());
    connect(_deleteButton, &QPushButton::clicked, this, [this] { fireAndForget(confirmDelete(), kDesktopIncomeEntryTag); });
    bar->addWidget(_deleteButton);
    _saveButton = new QPushButton(appBar);
    _saveButton->setObjectName(QStringLiteral("desktop_income_save_button"));
    _saveButton->setMinimumWidth(96);
    _saveButton->setMinimumHeight(40);
    _saveButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                              " padding: 4px 18px; font-size: 14px; font-weight: 500; }"
                                              "QPushButton:disabled { background: %2; }")
                                   .arg(cssColour(AppColors::primary), cssColour(QColor(0x00, 0xB4, 0xB4, 90))));
    // Outside a dialog a push button ignores Enter unless this is on, and the form's Enter chain
    // ends on this button.
    _saveButton->setAutoDefault(true);
    // This layout holds the label that renderAppBar() adds for a pending move. The spinner stays
    // out of it and is positioned by hand.
    auto* saveInside = new QVBoxLayout(_saveButton);
    saveInside->setContentsMargins(ExpenseSaveButtonLabel::verticalPadding(true));
    _saveSpinner = new ProgressSpinner(20, _saveButton);
    _saveSpinner->setColour(Qt::white);
    _saveSpinner->hide();
    connect(_saveButton, &QPushButton::clicked, this, [this] { fireAndForget(onSaveTapped(), kDesktopIncomeEntryTag); });
    bar->addWidget(_saveButton);
    layout->addWidget(appBar);

    // A new income can switch to the expense form.
    if (!isEditMode()) {
        // With an existing income _tabBar is not created here, so code that uses it has to allow
        // for that.
        _tabBar = new EntryTypeTabBar(true, [this] { fireAndForget(switchToExpense(), kDesktopIncomeEntryTag); }, 1.0, this);
        _tabBar->setObjectName(QStringLiteral("entry_type_tab_bar"));
        _tabBar->setContentsMargins(16, 0, 16, 0);
        layout->addWidget(_tabBar);
    }

    _body = new QStackedWidget(this);
    _loadingPage = desktopEntryLoadingPage(_body);
    _errorPage = new QWidget(_body);
    _errorPage->setObjectName(QStringLiteral("desktop_income_error"));
    auto* errorColumn = new QVBoxLayout(_errorPage);
    _errorPageText = new QLabel(_errorPage);
    _errorPageText->setObjectName(QStringLiteral("desktop_income_error_message"));
    _errorPageText->setTextFormat(Qt::PlainText);
    _errorPageText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(_errorPageText, 0, Qt::AlignCenter);

    // The form: one card, at most 600 wide, scrolling.
    auto* scroll = new QScrollArea(_body);
    scroll->setObjectName(QStringLiteral("desktop_income_form_scroll"));
    // Lets the content follow the viewport's width, so the column can shrink below its maximum
    // instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _formPage = scroll;
    auto* content = new QWidget(scroll);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(20, 8, 20, 24);
    auto* column = new QWidget(content);
    // In a wider window the layout centres the column, because it is added without an alignment;
    // in a narrower one the column fills the row.
    column->setMaximumWidth(kIncomeFormMaxWidth);
    centring->addWidget(column);
    scroll->setWidget(content);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(12);
    auto* card = new QFrame(column);
    card->setObjectName(QStringLiteral("desktop_income_fields_card"));
    // The selector names the card, because a bare rule would also put the border on the widgets
    // inside it.
    card->setStyleSheet(QStringLiteral("QFrame#desktop_income_fields_card { border: 1px solid %1; border-radius: 16px; }")
                            .arg(cssColour(AppColors::of(this).border)));
    auto* fields = new QVBoxLayout(card);
    fields->setContentsMargins(20, 20, 20, 20);
    fields->setSpacing(14);

    // The slot starts without a chip; renderLedgerRow() puts one in and shows the row once there
    // are groups.
    _ledgerRow = desktopEntryLedgerRow(QStringLiteral("desktop_income_ledger_row"), _ledgerSlot, card);
    fields->addWidget(_ledgerRow);

    auto* when = new DesktopDateTimeRow([this] { fireAndForget(showDatePicker(), kDesktopIncomeEntryTag); },
                                        [this] { fireAndForget(showTimePicker(), kDesktopIncomeEntryTag); }, card);
    _dateButton = when->dateButton();
    _dateButton->setObjectName(QStringLiteral("desktop_income_date_button"));
    _timeButton = when->timeButton();
    _timeButton->setObjectName(QStringLiteral("desktop_income_time_button"));
    fields->addWidget(new DesktopLabeledField(tr3(QStringLiteral("일시"), QStringLiteral("日時"), QStringLiteral("Date & Time")), when, card));

    _category = new QComboBox(card);
    _category->setObjectName(QStringLiteral("desktop_income_category_dropdown"));
    _category->setPlaceholderText(tr3(QStringLiteral("선택"), QStringLiteral("選択"), QStringLiteral("Select")));
    _category->setMinimumHeight(DesktopFieldButton::kHeight);
    // `activated` reports the user's choice only. The setCurrentIndex() call in renderCategories()
    // does not raise it, so rendering sends no intent back.
    connect(_category, &QComboBox::activated, this, [this](int index) {
        const QString id = _category->itemData(index).toString();
        if (!id.isEmpty()) send(SelectIncomeCategory{id});
    });
    fields->addWidget(
        new DesktopLabeledField(tr3(QStringLiteral("카테고리"), QStringLiteral("カテゴリー"), QStringLiteral("Category")), _category, card));

    auto* amountBox = new QWidget(card);
    auto* amountRow = new QHBoxLayout(amountBox);
    amountRow->setContentsMargins(0, 0, 0, 0);
    _amount = new QLineEdit(amountBox);
    _amount->setObjectName(QStringLiteral("desktop_income_amount_field"));
    _amount->setPlaceholderText(QStringLiteral("0"));
    _amount->setInputMethodHints(Qt::ImhDigitsOnly);
    // The field is the validator's parent and deletes it.
    _amount->setValidator(new DigitsOnlyValidator(kIncomeAmountMaxDigits, _amount));
    _amount->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 600; color: %1;").arg(cssColour(AppColors::success)));
    // textChanged also fires when fillOnce() sets the text, so _fillingTexts has to stop the
    // loaded amount from being sent back as an edit.
    connect(_amount, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (_fillingTexts) return;
        // A cleared field counts as 0, and "1500" is sent as 1500. toLongLong() also gives 0 for
        // text it cannot read.
        send(UpdateIncomeAmount{text.isEmpty() ? 0 : text.toLongLong()});
    });
    _amountSuffix = new QLabel(amountBox);
    _amountSuffix->setObjectName(QStringLiteral("desktop_income_amount_suffix"));
    amountRow->addWidget(_amount, 1);
    amountRow->addWidget(_amountSuffix);
    fields->addWidget(new DesktopLabeledField(tr3(QStringLiteral("금액"), QStringLiteral("金額"), QStringLiteral("Amount")), amountBox, card));

    _source = new QLineEdit(card);
    _source->setObjectName(QStringLiteral("desktop_income_source_field"));
    _source->setPlaceholderText(tr3(QStringLiteral("입력 (선택)"), QStringLiteral("入力（任意）"), QStringLiteral("Enter (optional)")));
    _source->setMinimumHeight(DesktopFieldButton::kHeight);
    // textEdited stays silent when code sets the text, so filling the field needs no guard, but a
    // picked suggestion has to be sent by its own callback below.
    connect(_source, &QLineEdit::textEdited, this, [this](const QString& text) { send(UpdateIncomeSource{text}); });
    // The query is taken by value so that it lives in the coroutine's frame. The lambda captures
    // nothing, and the lookup itself runs without suspending.
    _sourceSuggestions = new EntrySuggestionAnchor(
        _source, [](QString query) -> QCoro::Task<QStringList> { co_return fetchSourceSuggestions(query); },
        [this](const QString& picked) {
            send(UpdateIncomeSource{picked});
            AnalyticsService::instance().logEntrySuggestionPicked(QStringLiteral("income_source"));
        });
    fields->addWidget(new DesktopLabeledField(tr3(QStringLiteral("분류"), QStringLiteral("分類"), QStringLiteral("Type")), _source, card));

    _memo = new QPlainTextEdit(card);
    _memo->setObjectName(QStringLiteral("desktop_income_memo_field"));
    _memo->setPlaceholderText(tr3(QStringLiteral("선택 사항"), QStringLiteral("任意"), QStringLiteral("Optional")));
    // Tab would otherwise be typed into the memo and the tab order set below would stop there.
    _memo->setTabChangesFocus(true);
    // Room for three lines plus 18 pixels: a line spacing of 20 gives a height of 78.
    _memo->setFixedHeight(_memo->fontMetrics().lineSpacing() * 3 + 18);
    // QPlainTextEdit has no signal for user edits alone, so the memo needs the same guard as the
    // amount.
    connect(_memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!_fillingTexts) send(UpdateIncomeMemo{_memo->toPlainText()});
    });
    fields->addWidget(new DesktopLabeledField(tr3(QStringLiteral("메모"), QStringLiteral("メモ"), QStringLiteral("Memo")), _memo, card));
    columnLayout->addWidget(card);

    _errorBox = new DesktopEntryErrorBox(QStringLiteral("desktop_income_error_box"), column, QStringLiteral("desktop_income_error_text"));
    columnLayout->addWidget(_errorBox);
    columnLayout->addStretch(1);

    _body->addWidget(_loadingPage);
    _body->addWidget(_errorPage);
    _body->addWidget(_formPage);
    layout->addWidget(_body, 1);

    // Each call links just two widgets, so a field added to the form has to be joined to both of
    // its neighbours here.
    setTabOrder(_dateButton, _timeButton);
    setTabOrder(_timeButton, _category);
    setTabOrder(_category, _amount);
    setTabOrder(_amount, _source);
    setTabOrder(_source, _memo);
    setTabOrder(_memo, _saveButton);
    // Enter moves on: amount, source, memo, then Save (Shift+Enter starts a
    // new line of the memo).
    connect(_amount, &QLineEdit::returnPressed, this, [this] { _source->setFocus(Qt::TabFocusReason); });
    connect(_source, &QLineEdit::returnPressed, this, [this] { _memo->setFocus(Qt::TabFocusReason); });
    // QPlainTextEdit has no returnPressed signal, so eventFilter() handles Enter for the memo.
    _memo->installEventFilter(this);

    // Escape asks to close; Ctrl+S saves as a click on Save would.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The shortcut answers only while the focus is on this screen or inside it, so it does not
    // react to keys meant for another page.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { fireAndForget(requestClose(), kDesktopIncomeEntryTag); });
    auto* save = new QShortcut(QKeySequence::Save, this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, [this] {
        // The visibility test matters: click() ignores a disabled button but would still fire a
        // hidden one.
        if (_saveButton->isVisible() && _saveButton->isEnabled()) _saveButton->click();
    });

    // Connected before the first intent is sent, so no state change that follows from it is
    // missed.
    connect(_viewModel.get(), &IncomeEntryViewModel::stateChanged, this, &DesktopIncomeEntryScreen::onStateChanged);
    // Keeps the page's own form alive as long as the screen.
    container.listen(incomeEntryViewModelProvider, this, [](const std::shared_ptr<IncomeEntryViewModel>&) {});
    // The ledger row appears once the user's shared ledgers are known.
    container.listen(sharedLedgerAccessProvider, this, [this](const AsyncValue<SharedLedgerAccess>&) { render(); });
    // Shows the page for the state the view model is in now, since no change has been announced
    // yet.
    render();

    // After the first frame: a new form, or the income to edit.
    QPointer<DesktopIncomeEntryScreen> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            // Without an id the form starts blank, on the date from the arguments if there was a
            // valid one.
            if (!self->_incomeId) {
                self->send(InitNewIncome{self->_initialDate, std::nullopt, {}});
                return;
            }
            // An income opened here starts in the personal ledger. confirmAndMoveLedger() takes
            // this as the source of the move and does nothing without it.
            self->_originalLedger = LedgerRef::personal();
            self->send(LoadIncomeForEdit{*self->_incomeId, std::nullopt});
        },
        Qt::QueuedConnection);
}

DesktopIncomeEntryScreen::~DesktopIncomeEntryScreen() = default;

const IncomeEntryUiState& DesktopIncomeEntryScreen::state() const { return _viewModel->state(); }

// Null in every state but the ready one. The pointer leads into the view model's state and can go
// stale when that changes, so callers copy what they need before they await.
const IncomeEntryReady* DesktopIncomeEntryScreen::ready() const { return std::get_if<IncomeEntryReady>(&state()); }

// Does not wait for the intent to finish; its outcome arrives through stateChanged.
void DesktopIncomeEntryScreen::send(IncomeEntryIntent intent) {
    fireAndForget(_viewModel->onIntent(std::move(intent)), kDesktopIncomeEntryTag);
}

bool DesktopIncomeEntryScreen::hasUnsavedInput() const {
    const IncomeEntryReady* form = ready();
    // The loading and error pages hold no input that could be lost.
    if (!form) return false;
    if (const std::optional<Income>& original = form->originalIncome) {
        // The stored amount is rounded before comparing, as the form holds whole numbers: 1234.6
        // against 1235 is no change. A missing category, source or memo equals an empty one.
        return form->amount != qint64(std::round(original->amount)) || form->categoryId != original->categoryId.value_or(QString()) ||
               form->source != original->source.value_or(QString()) || form->memo != original->memo.value_or(QString()) ||
               form->date.toMSecsSinceEpoch() != original->date || form->isFixedIncome != original->isFixedIncome;
    }
    // For a new income the date does not count as input, nor does a source or memo made of blanks.
    return form->amount > 0 || !form->categoryId.isEmpty() || !form->source.trimmed().isEmpty() || !form->memo.trimmed().isEmpty();
}

// An empty list can mean that the user has no groups, that they are not loaded yet or that the
// access is in another state; callers treat these alike.
QList<SharedLedgerGroup> DesktopIncomeEntryScreen::knownGroups() const {
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    if (!access.hasValue()) return {};
    const auto* readyAccess = std::get_if<SharedLedgerAccessReady>(&*access);
    return readyAccess ? readyAccess->groups : QList<SharedLedgerGroup>();
}

// Opens a data source for each lookup. A failure must not disturb typing, so whatever is thrown
// ends as an empty list.
QStringList DesktopIncomeEntryScreen::fetchSourceSuggestions(const QString& typed) {
    try {
        IncomeDataSource source;
        return source.suggestSources(typed);
    } catch (...) {
        return {};  // no suggestions when the store cannot be read
    }
}

// ---- state changes ----

void DesktopIncomeEntryScreen::onStateChanged() {
    if (const auto* saved = std::get_if<IncomeEntrySaved>(&state())) {
        // Copied because `saved` points into the view model's state, which may be replaced while
        // the calls below run.
        const IncomeEntrySaved copy = *saved;
        render();
        onSaved(copy);
        return;
    }
    // The loaded texts go in before the page is shown, so the form does not appear with empty
    // fields first.
    if (const IncomeEntryReady* form = ready()) fillOnce(*form);
    render();
    // Happens once: later states must not pull the focus back to the amount while the user is in
    // another field.
    if (!_amountFocused && !isEditMode() && ready()) {
        // A new income starts at its amount.
        _amountFocused = true;
        QPointer<QLineEdit> field(_amount);
        // Queued so that the form page is in place before the field takes the focus. The field may
        // be gone by then, hence its own QPointer.
        QMetaObject::invokeMethod(this, [field] { if (field) field->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
}

void DesktopIncomeEntryScreen::fillOnce(const IncomeEntryReady& form) {
    // Waits for the state that carries the loaded income and then never runs again, since setting
    // the texts anew with each state would move the cursor while the user types.
    if (_filled || !isEditMode() || !form.editingIncomeId) return;
    _filled = true;
    // Held just around the three setters, so that the amount and memo signals they raise are not
    // taken for edits.
    _fillingTexts = true;
    // An amount of 0 leaves the field empty and lets its placeholder show, so the user need not
    // delete a zero first.
    _amount->setText(form.amount >= 1 ? QString::number(form.amount) : QString());
    _source->setText(form.source);
    _memo->setPlainText(form.memo);
    _fillingTexts = false;
}

void DesktopIncomeEntryScreen::onSaved(const IncomeEntrySaved& saved) {
    // Announced before the page closes, so other views learn of the change while this screen still
    // exists.
    notifyExpenseDataChanged(_container);
    QString message;
    // Deletion is tested first, because a deleted income is also in edit mode and would otherwise
    // be reported as updated.
    if (saved.wasDeleted) message = tr3(QStringLiteral("수입이 삭제되었습니다"), QStringLiteral("収入を削除しました"), QStringLiteral("Income deleted"));
    else if (isEditMode()) message = tr3(QStringLiteral("수입이 수정되었습니다"), QStringLiteral("収入を更新しました"), QStringLiteral("Income updated"));
    else message = tr3(QStringLiteral("수입이 저장되었습니다"), QStringLiteral("収入を保存しました"), QStringLiteral("Income saved"));
    // The message belongs to the window, not to this page, which closes on the next line.
    if (QWidget* area = window()) SnackMessage::of(area)->showMessage(message, 4000, AppColors::success);
    close(true);
}

// ---- rendering ----

void DesktopIncomeEntryScreen::render() {
    const IncomeEntryUiState& current = state();
    // Error and ready have pages of their own; any other state, a finished save included, shows
    // the loading page.
    if (const auto* error = std::get_if<IncomeEntryError>(&current)) {
        _errorPageText->setText(error->message);
        _body->setCurrentWidget(_errorPage);
    } else if (const IncomeEntryReady* form = ready()) {
        renderForm(*form);
        _body->setCurrentWidget(_formPage);
    } else {
        _body->setCurrentWidget(_loadingPage);
    }
    // Runs for each state, since the title row stays visible above all three pages.
    renderAppBar(current);
}

void DesktopIncomeEntryScreen::renderAppBar(const IncomeEntryUiState& current) {
    const IncomeEntryReady* form = std::get_if<IncomeEntryReady>(&current);
    _deleteButton->setVisible(isEditMode());
    const bool canDelete = form && !form->isSaving;
    // The focus has to leave before the button is disabled; afterwards Qt would already have
    // passed it on.
    if (!canDelete && _deleteButton->hasFocus()) setFocus(Qt::OtherFocusReason);
    _deleteButton->setEnabled(canDelete);
    _saveButton->setVisible(form != nullptr);
    // Without a form Save is hidden, so its text and spinner can stay as they were.
    if (!form) return;
    // Covers an ordinary save as well as a confirmed ledger move, which the view model's isSaving
    // does not report.
    const bool busy = form->isSaving || _moveInProgress;
    const QString label = isEditMode() ? tr3(QStringLiteral("수정하기"), QStringLiteral("修正する"), QStringLiteral("Update"))
                                       : tr3(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save"));
    // The target ledger is named only while a move is pending and nothing runs, because the
    // spinner takes the label's place.
    const std::optional<QString> target =
        !busy && isLedgerMovePending() ? std::optional<QString>(incomeLedgerName(_selectedLedger, knownGroups())) : std::nullopt;
    // The label is rebuilt only when the name changes, appears or disappears, not on each
    // keystroke that causes a render.
    if (target != _shownMoveTarget) {
        _shownMoveTarget = target;
        if (_moveLabel) {
            // Hidden at once, because deleteLater() waits for the event loop and the old label
            // would show beside the new one until then.
            _moveLabel->hide();
            _moveLabel->deleteLater();
            _moveLabel = nullptr;
        }
        if (target) {
            _moveLabel = new ExpenseSaveButtonLabel(label, target, 14, QFont::Medium, _saveButton);
            _moveLabel->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
            _saveButton->layout()->addWidget(_moveLabel);
        }
    }
    // The button's own text is cleared while the spinner or the move label covers it. The
    // accessible name set next keeps the button readable for screen readers.
    _saveButton->setText(busy || target ? QString() : label);
    _saveButton->setAccessibleName(_moveLabel ? _moveLabel->accessibleName() : label);
    _saveSpinner->setVisible(busy);
    // Centres the 20-pixel spinner by hand: a button of 96 by 40 puts it at 38, 10.
    if (busy) _saveSpinner->move((_saveButton->width() - 20) / 2, (_saveButton->height() - 20) / 2);
    const bool canSave = form->canSave() && !form->isSaving && !_moveInProgress;
    // A focused button that goes disabled hands the focus on as Tab would,
    // and the sidebar's first tab would light up: the screen keeps it.
    if (!canSave && _saveButton->hasFocus()) setFocus(Qt::OtherFocusReason);
    _saveButton->setEnabled(canSave);
}

// Leaves the amount, source and memo fields alone: the user types in them, and fillOnce() has
// written their loaded values.
void DesktopIncomeEntryScreen::renderForm(const IncomeEntryReady& form) {
    renderLedgerRow();
    _dateButton->setLabel(desktopEntryDateLabel(form.date, Clock::current().now().date()));
    _timeButton->setLabel(desktopEntryTimeLabel(form.date));
    renderCategories(form);
    // The currency is read anew on each render, so a changed setting shows at the next one.
    _amountSuffix->setText(incomeCurrencySuffix(_container.read(currencyConfigProvider)->code()));
    _errorBox->setMessage(form.errorMessage);
}

void DesktopIncomeEntryScreen::renderLedgerRow() {
    const QList<SharedLedgerGroup> groups = knownGroups();
    _ledgerRow->setVisible(!groups.isEmpty());
    // The key joins the selected ledger with each group's id and name, for instance
    // "<ledger>|g1=Home|g2=Trip". A new choice, a renamed group or another order changes it and
    // leads to a new chip; otherwise the present one stays.
    QStringList key{_selectedLedger.toString()};
    for (const SharedLedgerGroup& group : groups) key << group.id + QLatin1Char('=') + group.name;
    const QString joined = key.join(QLatin1Char('|'));
    // Without groups the row is merely hidden, and the chip and its key are kept as they are.
    if (groups.isEmpty() || joined == _ledgerKey) return;
    _ledgerKey = joined;
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    while (QLayoutItem* item = _ledgerSlot->takeAt(0)) {
        // The old chip may be the sender of this change: it goes on the next turn.
        if (QWidget* widget = item->widget()) {
            // The old chip lives on for a moment; without its name, a search by object name finds
            // the new one.
            widget->setObjectName(QString());
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    auto* chip = new LedgerDropdownChip(
        _selectedLedger, groups, [this](const LedgerRef& target) { fireAndForget(onLedgerSelected(target), kDesktopIncomeEntryTag); }, {},
        _ledgerSlot->parentWidget());
    chip->setObjectName(QStringLiteral("desktop_income_ledger_chip"));
    _ledgerSlot->addWidget(chip, 0, Qt::AlignLeft);
}

void DesktopIncomeEntryScreen::renderCategories(const IncomeEntryReady& form) {
    QStringList keys;
    for (const IncomeCategory& category : form.categories) keys << category.id + QLatin1Char('|') + category.name;
    // The list is refilled only when an id, a name or the order differs, because clear() also
    // drops the current choice. That choice is set again on each render below.
    if (keys != _categoryKeys) {
        _categoryKeys = keys;
        _category->clear();
        const QIcon icon = IconFont::icon(QStringLiteral("payments"), AppColors::success, 18);
        for (const IncomeCategory& category : form.categories) {
            _category->addItem(icon, category.name, category.id);
            // Kept in a role of its own: the id sits in Qt::UserRole, where itemData() and
            // findData() look by default.
            _category->setItemData(_category->count() - 1, QString(QStringLiteral("desktop_income_category_") + category.id), kIncomeCategoryKeyRole);
        }
    }
    // A category not among the offered ones shows the hint.
    _category->setCurrentIndex(_category->findData(form.categoryId));
}

// ---- actions ----

QCoro::Task<void> DesktopIncomeEntryScreen::onLedgerSelected(LedgerRef target) {
    // Choosing the same ledger again ends here, so the form is not switched for nothing.
    if (target == _selectedLedger) co_return;
    // Set before the intent is sent, so a render caused by it already shows the new ledger.
    _selectedLedger = target;
    // The personal ledger is passed on as a missing group id.
    send(SwitchIncomeLedger{target.isShared() ? target.sharedGroupId : std::nullopt, incomeEntrySeeds(target)});
    // The selected ledger is a field of this screen and not part of the view model's state, so the
    // chip and the Save label are refreshed here directly.
    render();
}

QCoro::Task<void> DesktopIncomeEntryScreen::onSaveTapped() {
    const IncomeEntryReady* form = ready();
    // _moveRequested catches a second tap or Ctrl+S while the move's question is open, when Save
    // can still be enabled.
    if (!form || !form->canSave() || form->isSaving || _moveRequested) co_return;
    if (isLedgerMovePending()) {
        co_await confirmAndMoveLedger();
        co_return;
    }
    // The result arrives as a state: a finished save closes the page through onSaved().
    send(SaveIncome{});
}

// Two flags follow the move. _moveRequested blocks further saves from the first tap to the end,
// while _moveInProgress starts with the confirmation and turns on the spinner.
QCoro::Task<void> DesktopIncomeEntryScreen::confirmAndMoveLedger() {
    const IncomeEntryReady* form = ready();
    if (!form || !_originalLedger || !_incomeId) co_return;
    _moveRequested = true;
    // Copied before the first await, since `form` points into a state that may change while the
    // question is open.
    const IncomeLedgerMoveFields fields = incomeLedgerMoveFields(*form);
    QPointer<DesktopIncomeEntryScreen> self(this);
    // Handed to the move flow, which may call it after the screen has gone, so it checks before
    // touching anything.
    std::function<void()> onConfirmed = [self] {
        if (!self) return;
        self->_moveInProgress = true;
        self->render();
    };
    // Both ledgers are copied, so the move keeps the pair it started with whatever happens to the
    // fields meanwhile.
    const LedgerRef source = *_originalLedger;
    const LedgerRef target = _selectedLedger;
    bool moved = false;
    try {
        QCoro::Task<bool> flow =
            runIncomeLedgerMoveFlow(this, _container, fields, knownGroups(), *_incomeId, std::move(onConfirmed), source, target);
        moved = co_await std::move(flow);
    } catch (...) {
        if (self) {
            // Without this reset an exception would leave Save blocked and the spinner turning.
            // The exception itself still goes on to whoever started the coroutine.
            self->_moveRequested = false;
            self->_moveInProgress = false;
            self->render();
        }
        throw;
    }
    // The screen may have been destroyed during the await, and from here on its fields are used.
    if (!self) co_return;
    _moveRequested = false;
    _moveInProgress = false;
    if (moved) {
        // The move bypasses the view model's saved state, so onSaved() does not run and the change
        // is announced here.
        notifyExpenseDataChanged(_container);
        close(QStringLiteral("moved"));
        co_return;
    }
    // A move that did not happen keeps the form open with its input and gives Save its label back.
    render();
}

QCoro::Task<void> DesktopIncomeEntryScreen::confirmDelete() {
    QPointer<DesktopIncomeEntryScreen> self(this);
    const bool confirmed = co_await askDeleteIncome(this);
    // `self` is tested first, because the question can end by the screen being destroyed.
    if (!self || !confirmed) co_return;
    // A finished deletion returns as a saved state with wasDeleted set, and onSaved() then closes
    // the page.
    send(DeleteIncome{});
}

QCoro::Task<void> DesktopIncomeEntryScreen::showDatePicker() {
    const IncomeEntryReady* form = ready();
    if (!form) co_return;
    // Copied before the dialog opens, because the picked day is merged into this value after the
    // await.
    const QDateTime current = form->date;
    QPointer<DesktopIncomeEntryScreen> self(this);
    const QDate first = minExpenseDate().date();
    const QDate last = lastEntryDate(Clock::current().now().date());
    // An income dated outside the allowed range opens the picker at the nearer limit. std::clamp
    // needs `first` to be no later than `last`.
    const QDate initial = std::clamp(current.date(), first, last);
    const std::optional<QDate> picked = co_await pickEntryDate(this, initial, first, last);
    // The form may have been saved or replaced while the dialog was open, so ready() is asked
    // again.
    if (!self || !picked || !ready()) co_return;
    send(SelectIncomeDate{withPickedDay(current, *picked)});
}

QCoro::Task<void> DesktopIncomeEntryScreen::showTimePicker() {
    const IncomeEntryReady* form = ready();
    if (!form) co_return;
    const QDateTime current = form->date;
    QPointer<DesktopIncomeEntryScreen> self(this);
    const std::optional<QTime> picked = co_await pickEntryTime(this, current.time());
    if (!self || !picked || !ready()) co_return;
    // Follows the date picker's pattern: the value read before the dialog supplies the day, the
    // dialog the time.
    send(SelectIncomeDate{withPickedTime(current, *picked)});
}

// ---- closing ----

void DesktopIncomeEntryScreen::close(const QVariant& result) {
    // A second call does nothing, so the signal and the pop happen once. The flag is set before
    // the pop so that the guard from showEvent() lets it through.
    if (_closing) return;
    _closing = true;
    Q_EMIT closeRequested(result);
    // `result` tells the opener how the page ended: true after a save or delete, "moved" after a
    // ledger move, false when it was dismissed. Without a navigator the signal alone carries it.
    if (Navigator* navigator = Navigator::of(this)) navigator->pop(result);
}

// True means the page may go, either because there is nothing to lose or because the user agreed
// to discard it.
QCoro::Task<bool> DesktopIncomeEntryScreen::confirmDiscardIfDirty() {
    if (!hasUnsavedInput()) co_return true;
    const bool discard = co_await ExpenseEntryDialogs::askDiscardUnsavedInput(this);
    co_return discard;
}

QCoro::Task<void> DesktopIncomeEntryScreen::requestClose() {
    if (_closing) co_return;
    QPointer<DesktopIncomeEntryScreen> self(this);
    const bool discard = co_await confirmDiscardIfDirty();
    // Refusing leaves the page open with its input untouched.
    if (!self || !discard) co_return;
    close(false);
}

QCoro::Task<void> DesktopIncomeEntryScreen::switchToExpense() {
    // An existing income cannot turn into an expense, so only a new one may switch.
    if (isEditMode() || _closing) co_return;
    QPointer<DesktopIncomeEntryScreen> self(this);
    const bool discard = co_await confirmDiscardIfDirty();
    if (!self || !discard) co_return;
    QVariantMap extra{{QStringLiteral("fromTypeTab"), true}};
    // The date is read after the question, so the expense form gets the one now chosen. If the
    // form is not ready, the date from the arguments is used.
    if (const IncomeEntryReady* form = ready()) extra.insert(QStringLiteral("date"), form->date);
    else if (_initialDate) extra.insert(QStringLiteral("date"), *_initialDate);
    Navigator* navigator = Navigator::of(this);
    // Without a navigator there is nowhere to go, so the page stays open and _closing stays false.
    if (!navigator) co_return;
    // Replaces this page: the expense form takes its place.
    _closing = true;
    // `navigator` and `extra` are locals by now because the pop may remove this page; nothing
    // below it touches a member.
    navigator->pop(false);
    navigator->push(QStringLiteral("/expense/add"), extra);
}

void DesktopIncomeEntryScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page can be shown many times, but the guard is set once. If no navigator is found yet, the
    // next show tries again.
    if (_popGuardInstalled) return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    _popGuardInstalled = true;
    // A back navigation passes at once without unsaved input; otherwise the
    // page asks first.
    QPointer<DesktopIncomeEntryScreen> self(this);
    navigator->setPopGuard(this, [self] {
        // Once _closing is set the guard steps aside; otherwise the screen's own pop would lead to
        // a second question.
        if (!self || self->_closing || !self->hasUnsavedInput()) return true;
        // The guard has to answer at once and cannot await the question, so it refuses this pop
        // and starts requestClose(). If the user agrees, that pops again with _closing set.
        fireAndForget(self->requestClose(), kDesktopIncomeEntryTag);
        return false;
    });
    // The shortcuts need the focus inside the screen, so the screen takes it when no child has
    // claimed it.
    if (!focusWidget()) setFocus(Qt::OtherFocusReason);
}

bool DesktopIncomeEntryScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _memo && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Covers the main and the keypad Enter. Shift is the only modifier tested, so Ctrl+Enter
        // moves on as well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            _saveButton->setFocus(Qt::TabFocusReason);
            // Returning true swallows the key; otherwise the memo would also get a line break.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopIncomeEntryScreen::keyPressEvent(QKeyEvent* event) {
    // An Escape no field took.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the event keeps it from travelling on to the parent widgets.
        event->accept();
        fireAndForget(requestClose(), kDesktopIncomeEntryTag);
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace quillet
