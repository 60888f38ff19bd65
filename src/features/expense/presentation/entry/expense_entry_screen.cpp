/*
 * Builds the expense form and keeps it in step with its view model. Widgets send intents to the
 * view model, and a change of state or of input step leads back to `render`, which copies the form
 * into the rows and swaps the panel below them. Text typed on the two keypads lives in this
 * screen's keypad values, not in the keypad widgets, so a panel can be thrown away and rebuilt
 * freely. A new entry is walked from payment method to category to amount, while a queue item
 * under edit closes its panel after a pick. Awaited intents may outlive the screen, so coroutines
 * check that it still exists before touching it again.
 */
#include "features/expense/presentation/entry/expense_entry_screen.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "core/text/memo_newline.h"
#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/expense_store_category_history.h"
#include "features/expense/presentation/entry/entry_save_actions.h"
#include "features/expense/presentation/entry/expense_entry_ledger_moves.h"
#include "features/expense/presentation/entry/expense_entry_ledger_selector.h"
#include "features/expense/presentation/entry/entry_sources_section.h"
#include "features/expense/presentation/entry/expense_entry_rows.h"
#include "features/expense/presentation/entry/shared_expense_entry_session.h"
#include "features/expense/presentation/entry_keyboard_inset.h"
#include "features/expense/presentation/entry_step_controller.h"
#include "features/expense/presentation/expense_entry_queue_edit.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/purchase_item_editing.h"
#include "features/expense_image/presentation/widgets/expense_attachment_section.h"
#include "features/expense_image/presentation/widgets/expense_image_section.h"
#include "features/expense/presentation/widgets/expense_original_text_section.h"
#include "features/expense/presentation/widgets/offline_status_icon.h"
#include "features/expense/presentation/widgets/purchase_item_editor.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/payment_method/presentation/desktop/payment_method_option_list.h"
#include "features/payment_method/presentation/payment_method_options.h"
#include "features/payment_method/presentation/payment_method_type_labels.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/calculator_keypad.h"
#include "widgets/category_icon.h"
#include "widgets/category_select_button.h"
#include "widgets/category_select_grid.h"
#include "widgets/entry_keypad_height_memory.h"
#include "widgets/entry_suggestion_anchor.h"
#include "widgets/progress_spinner.h"

#include "widgets/entry_type_tab_bar.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillet {

using namespace expense_entry;

namespace {

const QString kExpenseEntryScreenTag = QStringLiteral("ExpenseEntry");
const QColor kExpenseEntryScreenTeal(0x00, 0xB4, 0xB4);
constexpr int kScrollIntoViewMs = 250;

QLabel* plainLabel(const QString& text, int pixelSize, QWidget* parent, bool bold = false) {
    return entryRowLabel(text, pixelSize, parent, bold);
}

// The style is bound to the frame through a `#name` selector, so the border and background stay on
// the card and don't cascade into the rows inside it. The object name therefore has to match the
// one used in the selector.
QFrame* card(QWidget* parent, const QString& objectName) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setStyleSheet(QStringLiteral("#%1 { background: palette(base); border: 1px solid rgba(100,116,139,40); border-radius: 16px; }")
                             .arg(objectName));
    return frame;
}

// Lets `host` grow or shrink from `from` to its new height over 200 ms
// instead of jumping.
void animateHeightChange(QWidget* host, int from) {
    // Rows were just shown or hidden, so the cached size hint is dropped first; otherwise the
    // target height could still be the old one.
    host->layout()->invalidate();
    const int to = host->layout()->sizeHint().height();
    // A start height of 0 means the host has not been laid out yet, and an equal height leaves
    // nothing to animate; in both cases the layout simply applies the new size.
    if (from <= 0 || from == to) return;
    // The cap goes on before the animation starts, so the host doesn't flash at its new height.
    // Going from 52 to 80, the maximum begins at 52 and is eased up to 80.
    host->setMaximumHeight(from);
    auto* animation = new QPropertyAnimation(host, "maximumHeight", host);
    animation->setDuration(200);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    // The cap is lifted at the end. Left at the final value, it would keep the host from growing
    // later, for example when a row becomes taller.
    QObject::connect(animation, &QPropertyAnimation::finished, host, [host] { host->setMaximumHeight(QWIDGETSIZE_MAX); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

// Members are initialised in the order the class declares them, and the starting ledger is worked
// out from the member `_inputs`, not from the moved-from parameter. `_inputs` therefore has to
// stay declared ahead of `_ledger`. The body then creates the step controller, the shared-ledger
// helpers and the pages before it handles the first state.
ExpenseEntryScreen::ExpenseEntryScreen(ProviderContainer& container, ExpenseEntryScreenInputs inputs, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _inputs(std::move(inputs)),
      _viewModel(container.read(expenseEntryViewModelProvider)),
      _parsedData(*this, container.read(categoryCorrectionServiceProvider)),
      _ledger(SharedExpenseEntrySession::startingLedger(_inputs)) {
    setObjectName(QStringLiteral("expenseEntryScreen"));
    // The screen itself must be able to hold the focus: `removeTextFocus` parks it here, and
    // `keyPressEvent` gets physical keys for an open panel only while no text field has them.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    if (_inputs.parsedData) {
        log::info(kExpenseEntryScreenTag, QStringLiteral("initState - parsedData 수신됨: amount=") + QString::number(_inputs.parsedData->amount));
    } else {
        log::info(kExpenseEntryScreenTag, QStringLiteral("initState - parsedData 없음"));
    }
    _steps = new EntryStepController(container.read(entryKeyboardInsetProvider), [this] { removeTextFocus(); }, this);
    connect(_steps, &EntryStepController::changed, this, &ExpenseEntryScreen::render);
    // The three helpers see the screen through its `SharedEntryHost` side. Each later one is built
    // from the earlier ones, so the session comes first, then the moves, then the selector.
    SharedEntryHost& host = *this;
    _shared = std::make_unique<SharedExpenseEntrySession>(host);
    _moves = std::make_unique<ExpenseEntryLedgerMoves>(host, *_shared);
    _ledgerSelector = std::make_unique<ExpenseEntryLedgerSelector>(host, *_shared, *_moves);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildAppBar(layout);
    _body = new QStackedWidget(this);
    _loadingPage = new QWidget(_body);
    auto* loadingLayout = new QVBoxLayout(_loadingPage);
    loadingLayout->addWidget(new ProgressSpinner(32, _loadingPage), 0, Qt::AlignCenter);
    _errorPage = new QWidget(_body);
    _errorPage->setObjectName(QStringLiteral("expense_entry_error"));
    auto* errorLayout = new QVBoxLayout(_errorPage);
    errorLayout->addStretch(1);
    auto* errorIcon = new QLabel(_errorPage);
    errorIcon->setPixmap(IconFont::icon(QStringLiteral("error_outline"), AppColors::danger, 64).pixmap(64, 64));
    errorLayout->addWidget(errorIcon, 0, Qt::AlignCenter);
    _errorText = plainLabel(QString(), 15, _errorPage);
    _errorText->setAlignment(Qt::AlignCenter);
    _errorText->setWordWrap(true);
    errorLayout->addWidget(_errorText);
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), _errorPage);
    retry->setObjectName(QStringLiteral("expense_entry_retry_button"));
    // Retry only asks for the categories again; the page changes when the resulting state reaches
    // `render`.
    connect(retry, &QPushButton::clicked, this, [this] { send(LoadCategories{}); });
    errorLayout->addWidget(retry, 0, Qt::AlignCenter);
    errorLayout->addStretch(1);
    _readyPage = buildReadyPage();
    _body->addWidget(_loadingPage);
    _body->addWidget(_errorPage);
    _body->addWidget(_readyPage);
    layout->addWidget(_body, 1);

    // Connected once the pages exist, since rendering a state writes into their widgets. The
    // direct call to `onStateChanged` at the end handles the state the view model already holds,
    // for which no signal will come.
    connect(_viewModel.get(), &ExpenseEntryViewModel::stateChanged, this, &ExpenseEntryScreen::onStateChanged);
    // The remembered keypad heights load in the background; the first frame
    // uses what is there.
    EntryKeypadHeightMemory::instance().load(container.read(sharedPreferencesProvider));
    // Choosing the first step is put off until the constructor has returned, which leaves room for
    // something else to move the form on first; `startAtFirstStep` checks for that.
    singleShot(0, this, [this] { startAtFirstStep(); });
    onStateChanged();
}

ExpenseEntryScreen::~ExpenseEntryScreen() {
    logAiRecognitionAbandonedDecisionIfNeeded();
    // Photo memos of an entry that was never saved go with it.
    _drafts.discardUnlessCommitted();
}

// ---- building ----

void ExpenseEntryScreen::buildAppBar(QVBoxLayout* layout) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("expense_entry_app_bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    auto* close = new QPushButton(bar);
    close->setObjectName(QStringLiteral("expense_entry_close_button"));
    close->setFlat(true);
    close->setIcon(IconFont::icon(QStringLiteral("close"), palette().color(QPalette::WindowText), 24));
    close->setToolTip(tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Close")));
    connect(close, &QPushButton::clicked, this, [this] { closeWith(false); });
    row->addWidget(close);
    // Queue editing is tested first, so its title wins even if the inputs also name a shared
    // expense.
    const QString title = _inputs.queueEditMode ? tr3(QStringLiteral("지출 편집"), QStringLiteral("支出編集"), QStringLiteral("Edit Expense"))
                          : _inputs.sharedExpenseId
                              ? tr3(QStringLiteral("가계부 지출 수정"), QStringLiteral("家計簿支出を編集"), QStringLiteral("Edit ledger expense"))
                              : tr3(QStringLiteral("지출 입력"), QStringLiteral("支出入力"), QStringLiteral("Add Expense"));
    _title = plainLabel(title, 18, bar, true);
    _title->setObjectName(QStringLiteral("expense_entry_title"));
    row->addWidget(_title, 1, Qt::AlignCenter);
    row->addWidget(new OfflineStatusIcon(_container, bar));
    row->addSpacing(8);
    layout->addWidget(bar);

    if (!shouldShowEntryTypeTab()) return;
    _entryTypeTab = new EntryTypeTabBar(false, [this] { openIncomeTab(); }, 1.0, this);
    _entryTypeTab->setObjectName(QStringLiteral("expense_entry_type_tab"));
    _entryTypeTab->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(_entryTypeTab);
}

// True only for a plain new entry. A switch to the income form carries over just the date and the
// shared group, so an entry that started from a queue item, parsed data, an image, a notification
// or an existing shared expense doesn't offer it.
bool ExpenseEntryScreen::shouldShowEntryTypeTab() const {
    return !_inputs.queueEditMode && !_inputs.parsedData && !_inputs.imagePath && !_inputs.fromSharedImage &&
           !_inputs.fromNotification && !_inputs.sharedExpenseId;
}

// Hands the date and the shared group to the income form. The date on the form wins over the one
// the screen was opened with, and with neither the key is left out.
void ExpenseEntryScreen::openIncomeTab() {
    QVariantMap extra;
    if (const ExpenseEntryReady* form = ready()) extra.insert(QStringLiteral("date"), form->date);
    else if (_inputs.date) extra.insert(QStringLiteral("date"), *_inputs.date);
    if (_ledger.sharedGroupId) extra.insert(QStringLiteral("sharedGroupId"), *_ledger.sharedGroupId);
    extra.insert(QStringLiteral("fromTypeTab"), true);
    // Looked up before the pop, while this page is still in place. After the pop the code uses
    // nothing but the local `navigator` and `extra`, so it doesn't depend on this screen still
    // being there.
    Navigator* navigator = Navigator::of(this);
    if (!navigator) return;
    // Replaces this page: the income form takes its place.
    navigator->pop(false);
    navigator->push(QStringLiteral("/income/add"), extra);
}

// Lays out a scrolling column with the panel host below it. The host is outside the scroll area,
// so an open panel takes height from the viewport instead of covering the row being edited.
// Sections that depend on the loaded expense get empty hosts here, which keep their place in the
// column until `renderRows` fills them.
QWidget* ExpenseEntryScreen::buildReadyPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _scroll = new QScrollArea(page);
    _scroll->setObjectName(QStringLiteral("expense_entry_scroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(0);

    _sourcesSection = new EntrySourcesSection(_container, _inputs, content);
    _sourcesSection->layout()->setContentsMargins(0, 0, 0, 12);
    column->addWidget(_sourcesSection);

    _receiptSectionHost = new QWidget(content);
    new QVBoxLayout(_receiptSectionHost);
    _receiptSectionHost->layout()->setContentsMargins(0, 0, 0, 12);
    column->addWidget(_receiptSectionHost);

    QFrame* formCard = card(content, QStringLiteral("expense_entry_form_card"));
    auto* formLayout = new QVBoxLayout(formCard);
    formLayout->setContentsMargins(0, 4, 0, 4);
    formLayout->setSpacing(0);
    buildFormRows(formLayout);
    column->addWidget(formCard);

    column->addSpacing(16);
    QFrame* items = card(content, QStringLiteral("expense_entry_purchase_items_card"));
    _purchaseItemsCard = items;
    auto* itemsLayout = new QVBoxLayout(items);
    itemsLayout->setContentsMargins(4, 0, 4, 0);
    // One object shared by both sides: the screen writes the price typed on the unit price keypad
    // into it, and the item editor is handed the same object through its inputs. It has to exist
    // before the inputs are filled in.
    _unitPriceValue = new UnitPriceValue(this);
    PurchaseItemEditor::Inputs itemInputs;
    itemInputs.onItemsChanged = [this](QList<PurchaseItem> list) { handlePurchaseItemsChanged(std::move(list)); };
    // The unit price is typed on this screen's keypad.
    itemInputs.onUnitPriceTap = [this](std::optional<int> index) {
        // The text focus goes first, so the refresh that follows a lost focus is over before the
        // keypad opens. Without a ready form the keypad opens with no seed price.
        removeTextFocus();
        const ExpenseEntryReady* form = ready();
        startEditing(EntryStepController::kUnitPrice, form ? entry_form::unitPriceSeed(form->items, index) : std::nullopt);
    };
    itemInputs.unitPriceValue = _unitPriceValue;
    itemInputs.onFormHidden = [this] {
        // The item form can be hidden while some other step is active, and that step's panel must
        // stay open. Only when the unit price keypad is up are the typed price cleared and the
        // panel closed, since it would have no item left to type into.
        if (_steps->activeStep() != EntryStepController::kUnitPrice) return;
        _unitPriceKeypad = EntryUnitPriceKeypad();
        _unitPriceValue->setValue(0);
        _steps->setStep(EntryStepController::kNone);
    };
    itemInputs.onNameFocusChanged = [this](bool focused) {
        // Only gaining the focus matters. Losing it is ignored here, because whatever took the
        // focus sets the step itself.
        if (focused) _steps->enterTextInput();
    };
    _purchaseItems = new PurchaseItemEditor(std::move(itemInputs), items);
    itemsLayout->addWidget(_purchaseItems);
    column->addWidget(items);

    _originalTextHost = new QWidget(content);
    new QVBoxLayout(_originalTextHost);
    _originalTextHost->layout()->setContentsMargins(0, 12, 0, 0);
    column->addWidget(_originalTextHost);

    _errorBox = plainLabel(QString(), 14, content);
    _errorBox->setObjectName(QStringLiteral("expense_entry_error_box"));
    _errorBox->setWordWrap(true);
    _errorBox->setStyleSheet(QStringLiteral("background: #FEF2F2; color: #991B1B; border-radius: 8px; padding: 12px;"));
    column->addSpacing(12);
    column->addWidget(_errorBox);

    _saveButton = new QPushButton(tr3(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save")), content);
    _saveButton->setObjectName(QStringLiteral("expense_entry_save_button"));
    _saveButton->setMinimumHeight(52);
    _saveButton->setStyleSheet(QStringLiteral("QPushButton { background: #00B4B4; color: white; border: none; border-radius: 12px; font-size: 16px; font-weight: 600; }"
                                              "QPushButton:disabled { background: #F1F5F9; color: #94A3B8; }"));
    connect(_saveButton, &QPushButton::clicked, this, [this] { fireAndForget(onSaveTapped(), kExpenseEntryScreenTag); });
    if (_inputs.queueEditMode) {
        // A bar fixed over the bottom of the page; an open panel covers it.
        _queueEditSaveBar = new QFrame(page);
        _queueEditSaveBar->setObjectName(QStringLiteral("expense_entry_queue_save_bar"));
        _queueEditSaveBar->setStyleSheet(
            QStringLiteral("#expense_entry_queue_save_bar { background: palette(window); border-top: 1px solid rgba(100,116,139,40); }"));
        auto* bar = new QVBoxLayout(_queueEditSaveBar);
        bar->setContentsMargins(16, 16, 16, 16);
        // The button leaves the scrolling content for the bar, so it stays reachable however far
        // the form is scrolled.
        _saveButton->setParent(_queueEditSaveBar);
        bar->addWidget(_saveButton);
        // The bar is a child of the page but in no layout, so it doesn't follow the page's size by
        // itself. The filter lets `eventFilter` see the page's resizes and place the bar again.
        page->installEventFilter(this);
    } else {
        column->addSpacing(12);
        // Outside queue editing the save button scrolls with the form, and `renderRows` shows or
        // hides it by the active step.
        column->addWidget(buildSaveActions(content));
        column->addSpacing(16);
    }
    column->addStretch(1);
    _scroll->setWidget(content);
    layout->addWidget(_scroll, 1);

    _panelHost = new QWidget(page);
    _panelHost->setObjectName(QStringLiteral("expense_entry_panel_host"));
    new QVBoxLayout(_panelHost);
    _panelHost->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_panelHost);
    return page;
}

// Builds the rows once, in the order they appear, whatever the mode; `renderRows` later decides
// which are shown and what they say. The tap actions of the payment method, category and amount
// rows share one pattern: take the focus from the text field, then open the step's panel.
void ExpenseEntryScreen::buildFormRows(QVBoxLayout* card) {
    buildLedgerRow(card);

    // Date and time: two chips.
    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(16);
    _dateChip = entryChipButton(QStringLiteral("expense_entry_date_field"), QStringLiteral("calendar_today"), chips);
    _timeChip = entryChipButton(QStringLiteral("expense_entry_time_field"), QStringLiteral("schedule"), chips);
    connect(_dateChip, &QPushButton::clicked, this, [this] { fireAndForget(showDatePicker(), kExpenseEntryScreenTag); });
    connect(_timeChip, &QPushButton::clicked, this, [this] { fireAndForget(showTimePicker(), kExpenseEntryScreenTag); });
    chipRow->addWidget(_dateChip);
    chipRow->addWidget(_timeChip);
    chipRow->addStretch(1);
    _dateRow = new EntryFieldRow(tr3(QStringLiteral("일시"), QStringLiteral("日時"), QStringLiteral("Date & Time")), chips, true);
    // The date row and the payment-day row share one place; its height
    // follows the change.
    _dateRowsHost = new QWidget;
    _dateRowsHost->setObjectName(QStringLiteral("expense_entry_date_rows"));
    auto* dateRows = new QVBoxLayout(_dateRowsHost);
    dateRows->setContentsMargins(0, 0, 0, 0);
    dateRows->setSpacing(0);
    // Keeps the layout from constraining the host's size, because `animateHeightChange` steers the
    // height through the host's maximum.
    dateRows->setSizeConstraint(QLayout::SetNoConstraint);
    dateRows->addWidget(_dateRow);
    card->addWidget(_dateRowsHost);

    // The payment day of a new fixed expense, in place of the date.
    auto* day = new QWidget;
    auto* dayRow = new QHBoxLayout(day);
    dayRow->setContentsMargins(0, 0, 0, 0);
    auto* repeat = new QLabel(day);
    repeat->setPixmap(IconFont::icon(QStringLiteral("repeat"), QColor(0xF9, 0x73, 0x16), 18).pixmap(18, 18));
    dayRow->addWidget(repeat);
    _paymentDayText = plainLabel(QString(), 15, day, true);
    _paymentDayText->setObjectName(QStringLiteral("expense_entry_payment_day_text"));
    _paymentDayText->setStyleSheet(QStringLiteral("color: #C2410C;"));
    dayRow->addWidget(_paymentDayText, 1);
    auto* badge = plainLabel(tr3(QStringLiteral("고정지출"), QStringLiteral("固定支出"), QStringLiteral("Fixed expense")), 11, day);
    badge->setStyleSheet(QStringLiteral("color: #C2410C; background: #FFEDD5; border-radius: 4px; padding: 2px 6px;"));
    dayRow->addWidget(badge);
    _paymentDayRow = new EntryFieldRow(tr3(QStringLiteral("반복일"), QStringLiteral("繰り返し日"), QStringLiteral("Repeat day")), day);
    _paymentDayRow->setObjectName(QStringLiteral("expense_entry_payment_day_field"));
    _paymentDayRow->setTapAction([this] { fireAndForget(showPaymentDayPicker(), kExpenseEntryScreenTag); });
    dateRows->addWidget(_paymentDayRow);

    _paymentMethodText = plainLabel(QString(), 15, nullptr);
    _paymentMethodRow = new EntryFieldRow(tr3(QStringLiteral("지출수단"), QStringLiteral("支出手段"), QStringLiteral("Payment method")),
                                          _paymentMethodText);
    _paymentMethodRow->setObjectName(QStringLiteral("expense_entry_payment_method_field"));
    _paymentMethodRow->setTapAction([this] {
        removeTextFocus();
        startEditing(EntryStepController::kPaymentMethod);
    });
    card->addWidget(_paymentMethodRow);

    _categoryText = plainLabel(QString(), 15, nullptr);
    _categoryRow = new EntryFieldRow(tr3(QStringLiteral("카테고리"), QStringLiteral("カテゴリー"), QStringLiteral("Category")), _categoryText);
    _categoryRow->setObjectName(QStringLiteral("expense_entry_category_field"));
    _categoryRow->setTapAction([this] {
        removeTextFocus();
        startEditing(EntryStepController::kCategory);
    });
    card->addWidget(_categoryRow);

    auto* amount = new QWidget;
    auto* amountRow = new QHBoxLayout(amount);
    amountRow->setContentsMargins(0, 0, 0, 0);
    amountRow->setSpacing(8);
    _amountText = plainLabel(QString(), 16, amount, true);
    _amountText->setObjectName(QStringLiteral("expense_entry_amount_text"));
    amountRow->addWidget(_amountText, 1);
    _installmentChip = new QPushButton(amount);
    _installmentChip->setObjectName(QStringLiteral("expense_entry_installment_chip"));
    connect(_installmentChip, &QPushButton::clicked, this, [this] { fireAndForget(showInstallmentPicker(), kExpenseEntryScreenTag); });
    amountRow->addWidget(_installmentChip);
    _amountRow = new EntryFieldRow(tr3(QStringLiteral("금액"), QStringLiteral("金額"), QStringLiteral("Amount")), amount);
    _amountRow->setObjectName(QStringLiteral("expense_entry_amount_field"));
    _amountRow->setTapAction([this] {
        removeTextFocus();
        // The keypad opens on the amount already in the form. Before the form is ready there is no
        // amount to start from, so the tap does nothing but drop the text focus.
        if (const ExpenseEntryReady* form = ready()) startEditing(EntryStepController::kAmount, form->amount);
    });
    card->addWidget(_amountRow);

    _installmentDetail = new QWidget;
    _installmentDetail->setObjectName(QStringLiteral("expense_entry_installment_detail"));
    auto* detailRow = new QHBoxLayout(_installmentDetail);
    detailRow->setContentsMargins(120, 4, 20, 8);
    _installmentDetailText = plainLabel(QString(), 13, _installmentDetail);
    _installmentDetailText->setWordWrap(true);
    detailRow->addWidget(_installmentDetailText, 1);
    _payOffButton = new QPushButton(tr3(QStringLiteral("완납하기"), QStringLiteral("完済する"), QStringLiteral("Pay off")), _installmentDetail);
    _payOffButton->setObjectName(QStringLiteral("expense_entry_pay_off_button"));
    _payOffButton->setStyleSheet(QStringLiteral("color: #16A34A; font-weight: 600;"));
    connect(_payOffButton, &QPushButton::clicked, this, [this] { fireAndForget(handleEarlyPayoff(), kExpenseEntryScreenTag); });
    detailRow->addWidget(_payOffButton);
    card->addWidget(_installmentDetail);

    _storeField = new QLineEdit;
    _storeField->setObjectName(QStringLiteral("expense_entry_store_field"));
    _storeField->setFrame(false);
    _storeField->setStyleSheet(QStringLiteral("font-size: 15px; background: transparent;"));
    // `textEdited` fires for typing but not for `setText`, so filling the field through
    // `setStoreText` doesn't send the same text back as an intent.
    connect(_storeField, &QLineEdit::textEdited, this, [this](const QString& text) { send(UpdateStore{text}); });
    // Enter moves on to the memo, whose gain of focus keeps the form in keyboard input.
    connect(_storeField, &QLineEdit::returnPressed, this, [this] { _memoField->setFocus(); });
    _storeField->installEventFilter(this);
    _storeRow = new EntryFieldRow(tr3(QStringLiteral("사용처"), QStringLiteral("利用先"), QStringLiteral("Store")), _storeField);
    card->addWidget(_storeRow);
    new EntrySuggestionAnchor(
        _storeField,
        [this](QString query) -> QCoro::Task<QStringList> {
            QStringList stores = ExpenseDataSource().suggestStores(query);
            co_return stores;
        },
        [this](const QString& picked) {
            // A picked suggestion sends its own `UpdateStore`, since text put into the field by
            // code doesn't raise `textEdited`.
            send(UpdateStore{picked});
            AnalyticsService::instance().logEntrySuggestionPicked(QStringLiteral("expense_store"));
        });

    const EntryMemoBox memoBox = buildEntryMemoBox(QStringLiteral("expense_entry_memo_field"), QStringLiteral("expense_entry_memo_newline"));
    QWidget* memo = memoBox.box;
    _memoField = memoBox.field;
    _memoNewlineButton = memoBox.newline;
    // Two lines of the field's own font plus 12 pixels. With a line spacing of 20 the field is 52
    // high; longer memos scroll inside it.
    _memoField->setFixedHeight(_memoField->fontMetrics().lineSpacing() * 2 + 12);
    connect(_memoField, &QPlainTextEdit::textChanged, this, [this] {
        // `QPlainTextEdit` has no signal for typing alone, and `textChanged` also fires for
        // `setPlainText`. The property is set by `setMemoText` while it writes, so that text put
        // in by code is not sent back to the view model as an edit.
        if (_memoField->property("programmatic").toBool()) return;
        send(UpdateMemo{_memoField->toPlainText()});
    });
    _memoField->installEventFilter(this);
    connect(_memoNewlineButton, &QPushButton::clicked, this, [this] {
        // The new text is written through `setMemoText`, which mutes the `textChanged` handler, so
        // the edit has to be sent here from the returned text. Without this the line break would
        // show in the field but never reach the form.
        send(UpdateMemo{breakMemoLineAtCaret(_memoField, [this](const QString& text) { setMemoText(text); })});
    });
    _memoRow = new EntryFieldRow(tr3(QStringLiteral("메모"), QStringLiteral("メモ"), QStringLiteral("Memo")), memo, true);
    card->addWidget(_memoRow);

    _attachmentHost = new QWidget;
    _attachmentHost->setObjectName(QStringLiteral("expense_entry_attachment_host"));
    new QVBoxLayout(_attachmentHost);
    _attachmentHost->layout()->setContentsMargins(100, 10, 20, 12);
    card->addWidget(_attachmentHost);

    _fixedExpenseRow = new EntryCheckRow(tr3(QStringLiteral("고정지출"), QStringLiteral("固定支出"), QStringLiteral("Fixed expense")),
                                         [this](bool value) { send(ToggleRegisterAsFixedExpense{value}); });
    _fixedExpenseRow->setObjectName(QStringLiteral("expense_entry_fixed_expense_row"));
    card->addWidget(_fixedExpenseRow);
    _exclusionRow = new EntryCheckRow(tr3(QStringLiteral("지출제외"), QStringLiteral("支出除外"), QStringLiteral("Exclude from total")),
                                      [this](bool value) { send(ToggleExcludedFromBudget{value}); });
    _exclusionRow->setObjectName(QStringLiteral("expense_entry_exclusion_row"));
    card->addWidget(_exclusionRow);
    buildAuthorLine(card);
}

// ---- rendering ----

const ExpenseEntryReady* ExpenseEntryScreen::ready() const { return std::get_if<ExpenseEntryReady>(&_viewModel->state()); }

// Starts the intent and returns without waiting for it. Code that needs the state the intent leads
// to has to await `onIntent` itself, as `applyPurchaseItems` does.
void ExpenseEntryScreen::send(ExpenseEntryIntent intent) { fireAndForget(_viewModel->onIntent(std::move(intent)), kExpenseEntryScreenTag); }

// Chooses the page for the current state and refreshes it. It runs on step changes and keypad
// input as well as on new states, so it must be cheap to repeat. Changing the step in here would
// come back into `render` through the controller's `changed` signal. When `renderSharedLoad`
// returns true for a ready form, the page is left as that call set it, and `rendered` is still
// emitted.
void ExpenseEntryScreen::render() {
    const ExpenseEntryUiState& state = _viewModel->state();
    if (const auto* error = std::get_if<ExpenseEntryError>(&state)) {
        _errorText->setText(error->message);
        _body->setCurrentWidget(_errorPage);
    } else if (const ExpenseEntryReady* form = ready(); form && !renderSharedLoad()) {
        _body->setCurrentWidget(_readyPage);
        // The order matters: the panel gets its height in `renderPanel`, the save bar's layout
        // reads that height, and the scrolling to the active row is scheduled last, once the
        // panel's room is settled.
        renderRows(*form);
        renderPanel(*form);
        layoutQueueEditSaveBar();
        scheduleEnsureStepVisible();
    } else if (!form) {
        _body->setCurrentWidget(_loadingPage);
    }
    emit rendered();
}

// Copies the form, the ledger and the active step into the widgets. Since it runs over and over,
// values are simply set again, while the receipt and original text sections are created at most
// once and then kept.
void ExpenseEntryScreen::renderRows(const ExpenseEntryReady& form) {
    const int step = _steps->activeStep();
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);

    // The receipt image of the edited expense (a new entry has none here).
    if (!_inputs.imagePath && !_inputs.queueEditMode && form.originalExpense && !_receiptSection) {
        // Built on the first render that has an original expense, then reused. Removing the
        // picture goes through the view model like any other edit.
        _receiptSection = new ExpenseImageSection(_container, *form.originalExpense, [this] { send(ReceiptImageRemoved{}); });
        _receiptSectionHost->layout()->addWidget(_receiptSection);
    }
    _receiptSectionHost->setVisible(_receiptSection != nullptr);

    // The repeat day replaces the date only when this edit turns the expense into a fixed one. An
    // expense that was fixed already keeps its date row.
    const bool newFixedExpense = form.registerAsFixedExpense && !form.originalIsFixedExpense;
    // `isVisibleTo` asks whether the row would show if the host did, so the comparison also holds
    // while the page itself is not on screen. `isVisible` would be false then and make the rows
    // look switched off.
    if (_paymentDayRow->isVisibleTo(_dateRowsHost) != newFixedExpense) {
        // The height has to be taken before the rows are swapped, as it is the animation's
        // starting point. A screen that isn't visible skips the animation and takes the new height
        // directly.
        const int before = _dateRowsHost->height();
        _dateRow->setVisible(!newFixedExpense);
        _paymentDayRow->setVisible(newFixedExpense);
        if (isVisible()) animateHeightChange(_dateRowsHost, before);
    }
    _dateChip->setText(entry_form::dateChipText(form.date, Clock::current().today()));
    _timeChip->setText(entry_form::timeChipText(form.date));
    _paymentDayText->setText(entry_form::paymentDayText(form.date.date().day()));

    const std::optional<PaymentMethodResolver> resolver = paymentMethodResolver();
    // The form stores "no method" as an empty string, while the resolver is asked with an empty
    // optional, so the one is turned into the other here.
    const std::optional<QString> methodId = form.paymentMethodId.isEmpty() ? std::nullopt : std::optional<QString>(form.paymentMethodId);
    const bool showMethod = resolver && resolver->shouldShowFieldFor(methodId);
    _paymentMethodRow->setVisible(showMethod);
    _paymentMethodRow->setActive(step == EntryStepController::kPaymentMethod);
    // `showMethod` is true only when there is a resolver, which makes it fine to dereference
    // inside this block. While the methods are still loading the row is hidden.
    if (showMethod) {
        const std::optional<QString> badge = paymentMethodBadgeText(*resolver, methodId);
        _paymentMethodText->setText(badge.value_or(tr3(QStringLiteral("없음"), QStringLiteral("なし"), QStringLiteral("None"))));
        _paymentMethodText->setStyleSheet(badge ? QString() : QStringLiteral("color: #94A3B8;"));
    }

    _categoryRow->setActive(step == EntryStepController::kCategory);
    if (form.categoryId.isEmpty()) {
        _categoryText->setText(tr3(QStringLiteral("선택"), QStringLiteral("選択"), QStringLiteral("Select")));
        _categoryText->setStyleSheet(QStringLiteral("color: #94A3B8;"));
    } else {
        // An id that is set but not found among the categories leaves the text blank. The grey
        // "Select" prompt is kept for a form with no category id at all.
        const std::optional<Category> category = form.selectedCategory();
        _categoryText->setText(category ? category->name : QString());
        _categoryText->setStyleSheet(QStringLiteral("font-weight: 500;"));
    }

    _amountRow->setActive(step == EntryStepController::kAmount);
    _amountText->setText(entry_form::amountRowText(form.amount, _amountKeypad.expression, _amountKeypad.isExpressionMode, *formatter));
    // Grey marks an amount still to be entered. An expression under way counts as entered even
    // while the form's amount is 0, so it is shown in teal.
    const bool calculating = _amountKeypad.isExpressionMode;
    _amountText->setStyleSheet(form.amount != 0 || calculating ? QStringLiteral("color: #00B4B4;") : QStringLiteral("color: #94A3B8;"));
    // Registering as a fixed expense hides the installment chip in a personal ledger, but not in a
    // shared one. With `registerAsFixedExpense` set, a shared ledger still shows the chip and a
    // personal one doesn't.
    const bool showChip = !_inputs.queueEditMode && (_ledger.isShared() || !form.registerAsFixedExpense);
    _installmentChip->setVisible(showChip);
    if (showChip) {
        const entry_form::InstallmentChip chip =
            entry_form::installmentChip(form, editing(form), hasExistingInstallmentSeries(form), form.installmentCurrent);
        _installmentChip->setText(chip.text);
        _installmentChip->setStyleSheet(chip.kind == entry_form::InstallmentChip::Kind::paidOff
                                            ? QStringLiteral("QPushButton { color: #16A34A; border: none; font-weight: 600; }")
                                        : chip.highlighted
                                            ? QStringLiteral("QPushButton { color: #00B4B4; font-weight: bold; border: 1px solid #00B4B4; border-radius: 12px; padding: 2px 10px; }")
                                            : QStringLiteral("QPushButton { color: #64748B; border: 1px solid #CBD5E1; border-radius: 12px; padding: 2px 10px; }"));
    }
    // The detail needs an existing expense paid in more than one part: no month count or a count
    // of 1 hides it, 3 shows it. Unlike the chip, it is hidden for a fixed expense in a shared
    // ledger too.
    const bool showDetail =
        !_inputs.queueEditMode && !form.registerAsFixedExpense && editing(form) && form.installmentMonths.value_or(0) > 1;
    _installmentDetail->setVisible(showDetail);
    if (showDetail) {
        // An expense already paid off early shows its badge and summary, and there is nothing left
        // to pay off, so the button goes. Otherwise `installmentDetail` decides whether to offer
        // it.
        if (form.isEarlyPayoff) {
            _installmentDetailText->setText(entry_form::earlyPayoffBadgeText(form) + u'\n' + entry_form::earlyPayoffSummaryText(form, *formatter));
            _payOffButton->hide();
        } else {
            const entry_form::InstallmentDetail detail = entry_form::installmentDetail(
                form, hasExistingInstallmentSeries(form), _inputs.sharedExpenseId.has_value(), form.installmentCurrent, *formatter);
            _installmentDetailText->setText(detail.text);
            _payOffButton->setVisible(detail.offersPayoff);
        }
    }

    // Both tests are needed: the step says that the keyboard is the current input, and the focus
    // says which of the two fields has it.
    const bool typingStore = step == EntryStepController::kTextInput && _storeField->hasFocus();
    const bool typingMemo = step == EntryStepController::kTextInput && _memoField->hasFocus();
    _storeRow->setActive(typingStore);
    _memoRow->setActive(typingMemo);
    _storeField->setPlaceholderText(entry_form::storePlaceholder(form, ledgerTarget(), _inputs.parsedData));
    _memoNewlineButton->setVisible(_memoField->hasFocus());

    renderAttachmentSection(form);
    _fixedExpenseRow->setVisible(!_inputs.queueEditMode && !_ledger.isShared() && !_inputs.parsedData && !_inputs.imagePath &&
                                 !_inputs.fromSharedImage);
    _fixedExpenseRow->setValue(form.registerAsFixedExpense, entry_form::fixedExpenseSubtitle(form.date.date().day()));
    _exclusionRow->setValue(form.isExcludedFromBudget,
                            tr3(QStringLiteral("지출 합계에서 제외됩니다"), QStringLiteral("支出合計から除外されます"),
                                QStringLiteral("Excluded from spending total")));

    _purchaseItems->setItems(form.items, double(form.amount));

    const std::optional<QString> originalText = form.originalExpense ? form.originalExpense->originalText : std::nullopt;
    const bool noOriginalImage = !form.originalExpense || form.originalExpense->imagePath.value_or(QString()).isEmpty();
    // The original text appears only for an expense without a receipt image, a missing path and an
    // empty one counting alike. The layout's count is the guard that keeps repeated renders from
    // adding the section twice.
    if (!_inputs.imagePath && !_inputs.queueEditMode && noOriginalImage && originalText && !originalText->isEmpty() &&
        _originalTextHost->layout()->count() == 0)
        _originalTextHost->layout()->addWidget(new ExpenseOriginalTextSection(*originalText, _originalTextHost));
    _originalTextHost->setVisible(_originalTextHost->layout()->count() > 0);

    // The text is only replaced when there is a message. An old one may stay in the label, but the
    // box is hidden then, so it isn't seen.
    _errorBox->setVisible(form.errorMessage.has_value() && !_inputs.queueEditMode);
    if (form.errorMessage) _errorBox->setText(*form.errorMessage);

    // While saving, the button is disabled and shows "…", which keeps a second tap from starting
    // another save. A queue item's button ignores `isSaving` and depends on `canSave` alone.
    const bool busy = form.isSaving && !_inputs.queueEditMode;
    _saveButton->setVisible(_inputs.queueEditMode || _steps->showsListSaveButton());
    _saveButton->setEnabled(form.canSave() && !busy);
    _saveButton->setText(busy ? QStringLiteral("…") : tr3(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save")));
    // Runs last, so whatever it sets on the rows stands over the values written above.
    renderSharedRows(form);
}

// Places the save bar of queue editing by hand and gives the scrolled form enough bottom padding.
// It does nothing in the other modes, where the bar is never created. It is called on each render
// of the form and whenever the page is resized.
void ExpenseEntryScreen::layoutQueueEditSaveBar() {
    if (!_queueEditSaveBar) return;
    // `renderPanel` uses `setFixedHeight`, which changes the maximum height at once, whereas
    // `height()` follows only when the layout runs. Reading the maximum gives the new panel's
    // height within the same render.
    const double panel = _panel ? _panelHost->maximumHeight() : 0;
    const QueueEditLayout layout = queueEditLayout(panel, _container.read(entryKeyboardInsetProvider)->bottomInset(), 0);
    QLayout* column = _scroll->widget()->layout();
    const QMargins margins = column->contentsMargins();
    // Compared as an int, the form in which margins are stored: a padding of 88.5 is written as 88
    // and doesn't count as a change on the next pass.
    if (margins.bottom() != int(layout.bottomPadding))
        column->setContentsMargins(margins.left(), margins.top(), margins.right(), int(layout.bottomPadding));
    const int height = int(kQueueEditSaveBarHeight);
    // Pinned to the bottom edge across the full width. On a page 700 high, a bar of 80 would start
    // at 620.
    _queueEditSaveBar->setGeometry(0, _readyPage->height() - height, _readyPage->width(), height);
    _queueEditSaveBar->setVisible(layout.saveBarVisible);
    // The scroll area and the panel host are siblings of the bar, and the host was created after
    // it, so the bar has to be lifted above them to be seen.
    _queueEditSaveBar->raise();
}

void ExpenseEntryScreen::renderAttachmentSection(const ExpenseEntryReady& form) {
    // A queue item goes back to the queue with its values only: photos added
    // there would be lost.
    _attachmentHost->setVisible(!_inputs.queueEditMode);
    if (_inputs.queueEditMode) return;
    // An edited shared expense takes its photo memos directly, as a saved personal one does.
    const std::optional<SharedExpense>& sharedExpense = _shared->editingExpense();
    // An original expense counts as saved only while a personal ledger is selected. Once the form
    // points at a shared ledger, its photos are handled as drafts, unless a shared expense is the
    // one being edited.
    const bool saved = (form.originalExpense.has_value() && !_ledger.isShared()) || sharedExpense.has_value();
    // The section is kept as long as its mode still fits: a draft section for an unsaved entry, a
    // direct one for a saved expense. Then a draft section only gets the current names again. A
    // change from one mode to the other falls through and builds a new section.
    if (_attachments && _attachments->isDraftMode() == !saved) {
        if (!saved) _attachments->setDraftFileNames(_drafts.names());
        return;
    }
    // Deleted later, not on the spot, so that a handler of the old section that is still running
    // can finish.
    if (_attachments) _attachments->deleteLater();
    ExpenseAttachmentSection::Inputs inputs;
    inputs.ledger = _ledger;
    if (sharedExpense) {
        // The photos belong to the ledger the shared expense came from, even if another one has
        // since been selected on the form. The selected ledger is the fallback.
        inputs.ledger = _shared->originalLedger().value_or(_ledger);
        inputs.expenseCloudId = sharedExpense->cloudId;
    } else if (saved) {
        inputs.expense = form.originalExpense;
        inputs.expenseCloudId = form.originalExpense->cloudId;
    } else {
        inputs.draftFileNames = _drafts.names();
        // Changes are written back to `_drafts`, which stays the one list of unsaved photos. A
        // rebuilt section starts from it, and the destructor clears up through it.
        inputs.onDraftsChanged = [this](QStringList names) { _drafts.replace(std::move(names)); };
    }
    _attachments = new ExpenseAttachmentSection(_container, std::move(inputs), _attachmentHost);
    _attachmentHost->layout()->addWidget(_attachments);
}

// Works out how tall a panel should be, aiming at the height of the on-screen keyboard so the form
// doesn't jump between the two. With a window 800 high, a body of 700 and nothing remembered, it
// wants 304 (38 %); the limit is the lesser of 512 and 385, so the panel gets 304. `renderPanel`
// afterwards raises anything under 220.
double ExpenseEntryScreen::panelHeight() const {
    const QWidget* top = window();
    const QSizeF windowSize = top ? QSizeF(top->size()) : QSizeF(size());
    const double inset = _container.read(entryKeyboardInsetProvider)->bottomInset();
    EntryKeypadHeightMemory& memory = EntryKeypadHeightMemory::instance();
    // The current inset is reported before the memory is asked, so a keyboard that is up right now
    // can count for this very call.
    memory.observe(windowSize, inset);
    const double available = std::max(0.0, double(_body->height()));
    const std::optional<double> remembered = memory.observedFor(windowSize);
    // An observed height comes first, then the older stored fallback, then 38 % of the window's
    // height.
    const double wanted = remembered.value_or(memory.legacyFallbackFor(windowSize).value_or(0.38 * windowSize.height()));
    const double scale = 1.0;
    double roomy = available - 58 - 130 * scale;
    // A height that is only a guess may take at most 55 % of the body. An observed one is limited
    // just by the room that has to stay free above the panel.
    if (!remembered) roomy = std::min(roomy, 0.55 * available);
    const double floor = std::min(140.0, available - 58 - 60 * scale);
    // In a low body the roomy limit gets too small and the floor takes over: with 300 available,
    // 112 gives way to 140. With 100 available both are negative, and the 0 keeps the result from
    // going below nothing.
    const double limit = std::max({roomy, floor, 0.0});
    return std::min(wanted, limit);
}

// Rebuilds the panel only when its key changes. The key holds the step and whatever data the panel
// shows, so a render caused by typing leaves the keypad alone and a list keeps its scroll
// position. A panel that comes to show further data needs that data in its key, or it will go
// stale. An empty key means the step has no panel.
void ExpenseEntryScreen::renderPanel(const ExpenseEntryReady& form) {
    const int step = _steps->activeStep();
    QString key;
    if (EntryStepController::isPanelStep(step)) {
        key = QString::number(step);
        if (step == EntryStepController::kCategory) {
            key += form.categoryId;
            // Ids and names both go into the key, so a renamed, added or reordered category
            // rebuilds the grid.
            for (const Category& category : form.categories) key += u'|' + category.id + category.name;
        } else if (step == EntryStepController::kPaymentMethod) {
            // The sign records whether the methods have loaded. When they arrive, "-" turns into
            // "+" and the list replaces the missing panel.
            key += form.paymentMethodId + (paymentMethodResolver() ? QStringLiteral("+") : QStringLiteral("-"));
        } else if (step == EntryStepController::kLedger) {
            key += ledgerPanelKey();
        }
    }
    if (key != _panelKey) {
        _panelKey = key;
        // A key on the panel can be what ends its step, so its signal may still be running when
        // the render gets here; deleting the panel at once would pull the sender away. Hiding it
        // takes it out of the layout straight away, so the old and new panels never share the
        // host.
        if (_panel) {
            _panel->hide();
            _panel->deleteLater();
            _panel = nullptr;
        }
        if (!key.isEmpty()) {
            _panel = buildPanel(step, form);
            // A build may return null, as the payment method panel does before its methods load.
            // The key is remembered all the same, so the build isn't tried again until the key
            // changes.
            if (_panel) _panelHost->layout()->addWidget(_panel);
        }
    }
    _panelHost->setVisible(_panel != nullptr);
    // Fixed rather than a minimum, so the panel keeps its height while the scroll area takes what
    // remains. At least 220 is used even when `panelHeight` offers less.
    if (_panel) _panelHost->setFixedHeight(int(std::max(panelHeight(), 220.0)));
}

// Makes the panel for a step as a child of `_panelHost`; `renderPanel` adds it to the layout and
// disposes of it. Null stands for a step without a panel or one whose data isn't there yet.
QWidget* ExpenseEntryScreen::buildPanel(int step, const ExpenseEntryReady& form) {
    switch (step) {
    case EntryStepController::kCategory:
        return buildCategoryPanel(form);
    case EntryStepController::kAmount: {
        // The widget only reports keys. The amount and the expression are kept in `_amountKeypad`,
        // so they survive when this keypad is closed and built again.
        auto* keypad = new CalculatorKeypad(_panelHost);
        keypad->setObjectName(QStringLiteral("expense_entry_amount_keypad"));
        connect(keypad, &CalculatorKeypad::keyPressed, this, &ExpenseEntryScreen::pressAmountKey);
        return keypad;
    }
    case EntryStepController::kUnitPrice:
        return buildUnitPricePanel();
    case EntryStepController::kPaymentMethod:
        return buildPaymentMethodPanel(form);
    case EntryStepController::kLedger:
        return _ledgerSelector->buildPanel(_panelHost);
    default:
        return nullptr;
    }
}

// Shows the categories as they are now, with the selected one marked. The grid isn't updated in
// place: a new selection or a changed list alters the panel key, and the panel is built again.
QWidget* ExpenseEntryScreen::buildCategoryPanel(const ExpenseEntryReady& form) {
    auto* panel = new QWidget(_panelHost);
    panel->setObjectName(QStringLiteral("expense_entry_category_panel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->addWidget(plainLabel(tr3(QStringLiteral("카테고리 선택"), QStringLiteral("カテゴリ選択"), QStringLiteral("Select category")), 16, panel, true));
    auto* scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    const std::vector<Category> categories(form.categories.begin(), form.categories.end());
    auto* grid = new CategorySelectGrid(categorySelectCells(
        categories, form.categoryId, [this](const Category& category) { pickCategory(category.id); },
        [this] { fireAndForget(openCategorySettings(), kExpenseEntryScreenTag); }));
    scroll->setWidget(grid);
    layout->addWidget(scroll, 1);
    return panel;
}

QWidget* ExpenseEntryScreen::buildPaymentMethodPanel(const ExpenseEntryReady& form) {
    const std::optional<PaymentMethodResolver> resolver = paymentMethodResolver();
    if (!resolver) {
        // Nothing to list yet: the category panel opens instead.
        singleShot(0, this, [this] {
            // This runs during a render, so the step is changed only after that render is over. By
            // then the user may have gone elsewhere, hence the second look at the step.
            if (_steps->activeStep() == EntryStepController::kPaymentMethod) _steps->setStep(EntryStepController::kCategory);
        });
        return nullptr;
    }
    auto* panel = new QWidget(_panelHost);
    panel->setObjectName(QStringLiteral("expense_entry_payment_method_panel"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->addWidget(plainLabel(tr3(QStringLiteral("지출수단 선택"), QStringLiteral("支出手段を選択"), QStringLiteral("Select payment method")), 16, panel, true));
    const std::optional<QString> selected = form.paymentMethodId.isEmpty() ? std::nullopt : std::optional<QString>(form.paymentMethodId);
    auto* list = new PaymentMethodOptionList(*resolver, selected, [this](const std::optional<QString>& id) { pickPaymentMethod(id); }, false, panel);
    list->setObjectName(QStringLiteral("expense_entry_payment_method_list"));
    layout->addWidget(list, 1);
    return panel;
}

// Builds a keypad of four rows of four. The keys carry tokens, which `pressUnitPriceKey`
// understands, separate from the labels that are drawn.
QWidget* ExpenseEntryScreen::buildUnitPricePanel() {
    auto* panel = new QWidget(_panelHost);
    panel->setObjectName(QStringLiteral("expense_entry_unit_price_keypad"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 8, 8, 8);
    const QList<QStringList> rows{{"7", "8", "9", "⌫"}, {"4", "5", "6", "▼"}, {"1", "2", "3", "000"},
                                  {"00", "0", "·", tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK"))}};
    for (int r = 0; r < rows.size(); ++r) {
        auto* row = new QHBoxLayout;
        for (int k = 0; k < rows[r].size(); ++k) {
            const QString label = rows[r][k];
            // The confirm key is recognised by its place, the last of the last row, because its
            // label is translated. It becomes "done", "⌫" becomes "backspace" and "▼" becomes
            // "close"; other keys such as "000" send their own label.
            const bool confirm = r == 3 && k == 3;
            const QString token = confirm ? QStringLiteral("done")
                                  : label == QStringLiteral("⌫") ? QStringLiteral("backspace")
                                  : label == QStringLiteral("▼") ? QStringLiteral("close")
                                                                 : label;
            auto* key = new CalculatorKeyButton(label, token, confirm, false, panel);
            connect(key, &QAbstractButton::clicked, this, [this, token] { pressUnitPriceKey(token); });
            row->addWidget(key, 1);
        }
        layout->addLayout(row, 1);
    }
    return panel;
}

// ---- steps ----

void ExpenseEntryScreen::scheduleEnsureStepVisible() {
    const int step = _steps->activeStep();
    // Renders come far more often than step changes. Without this check each one would pull the
    // form back to the active row after the user had scrolled away.
    if (_lastVisibleStep == step) return;
    // Stored before the row is looked up, so a step without a row counts too. Going from amount to
    // text input and back to amount therefore scrolls to the amount row again.
    _lastVisibleStep = step;
    QWidget* row = step == EntryStepController::kCategory        ? static_cast<QWidget*>(_categoryRow)
                   : step == EntryStepController::kAmount        ? static_cast<QWidget*>(_amountRow)
                   : step == EntryStepController::kPaymentMethod ? static_cast<QWidget*>(_paymentMethodRow)
                   : step == EntryStepController::kLedger        ? static_cast<QWidget*>(_ledgerField)
                                                                 : nullptr;
    if (!row) return;
    // After the panel has taken its room: the row glides to the middle.
    QPointer<QWidget> target(row);
    singleShot(0, this, [this, target] {
        // Between the render and this call the row may have been destroyed or hidden, such as the
        // payment method row when there are no methods to show.
        if (!target || !target->isVisible()) return;
        QScrollBar* bar = _scroll->verticalScrollBar();
        // The centre is measured in the scrolled content, and a scroll bar's value is the content
        // position at the viewport's top, so half the viewport is taken off. A centre at 600 in a
        // viewport of 400 scrolls to 400; the clamp covers rows near either end.
        const int centre = target->mapTo(_scroll->widget(), target->rect().center()).y();
        const int wanted = std::clamp(centre - _scroll->viewport()->height() / 2, bar->minimum(), bar->maximum());
        if (wanted == bar->value()) return;
        auto* glide = new QPropertyAnimation(bar, "value", bar);
        glide->setDuration(kScrollIntoViewMs);
        glide->setEasingCurve(QEasingCurve::OutCubic);
        glide->setStartValue(bar->value());
        glide->setEndValue(wanted);
        glide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

int ExpenseEntryScreen::activeStep() const { return _steps->activeStep(); }

void ExpenseEntryScreen::setActiveStep(int step) { _steps->setStep(step); }

void ExpenseEntryScreen::removeTextFocus() { takeEntryFocus(this); }

// Loads the keypad for the step, then opens it, so the panel and the row start from the right
// number. A missing amount opens the amount keypad on 0, while the unit price keypad is given the
// missing value as it is.
void ExpenseEntryScreen::startEditing(int step, std::optional<qint64> currentAmount) {
    if (step == EntryStepController::kAmount) setAmountKeypad(EntryAmountKeypad::openedOn(currentAmount.value_or(0)));
    if (step == EntryStepController::kUnitPrice) {
        _unitPriceKeypad = EntryUnitPriceKeypad::openedOn(currentAmount);
        _unitPriceValue->setValue(_unitPriceKeypad.value);
    }
    _steps->startEditing(step);
    // With the focus on the screen, physical keys reach `keyPressEvent` and act on the open panel.
    if (EntryStepController::isPanelStep(step)) setFocus(Qt::OtherFocusReason);
}

void ExpenseEntryScreen::setAmountKeypad(EntryAmountKeypad keypad) {
    _amountKeypad = std::move(keypad);
    render();
}

// Opens a new form on the payment methods if there are active ones, and on the categories
// otherwise. While the methods are loading it settles for the categories and listens for the
// result.
void ExpenseEntryScreen::startAtFirstStep() {
    // An AI draft applied before the first frame has already moved the form on.
    if (_steps->activeStep() != EntryStepController::kCategory) return;
    // Without a scope there are no methods to wait for, so the form stays with the categories and
    // no listener is set up.
    const std::optional<PaymentMethodScopeKey> scope = paymentMethodScope();
    if (!scope) {
        _steps->setStep(EntryStepController::kCategory);
        return;
    }
    const AsyncValue<PaymentMethodResolver> resolver = _container.read(paymentMethodResolverProvider(*scope));
    if (resolver.hasValue()) {
        _steps->setStep(resolver->active().isEmpty() ? EntryStepController::kCategory : EntryStepController::kPaymentMethod);
        return;
    }
    _steps->setStep(EntryStepController::kCategory);
    // The methods arrive later: the form moves on to them only while the user
    // is still at the category step and has picked no category.
    QPointer<ExpenseEntryScreen> self(this);
    _container.listen(
        paymentMethodResolverProvider(*scope), this,
        [self](const AsyncValue<PaymentMethodResolver>& value) {
            // The flag makes this a one-time step: it is set on the first value to arrive, and
            // later ones are ignored so they can't move the user around. If the form isn't moved
            // on, it is still rendered, because the payment method row can now be shown.
            if (!self || !value.hasValue() || self->_resolverWasLoading) return;
            self->_resolverWasLoading = true;
            const ExpenseEntryReady* form = self->ready();
            if (!value->active().isEmpty() && self->_steps->activeStep() == EntryStepController::kCategory &&
                (!form || form->categoryId.isEmpty()))
                self->_steps->setStep(EntryStepController::kPaymentMethod);
            else
                self->render();
        });
}

// A shared group id that is present but blank gives no scope, which callers take as having no
// payment methods. An absent group id passes on to the usual lookup.
std::optional<PaymentMethodScopeKey> ExpenseEntryScreen::paymentMethodScope() const {
    if (_ledger.sharedGroupId && _ledger.sharedGroupId->trimmed().isEmpty()) return std::nullopt;
    return paymentMethodScopeFor(_ledger);
}

// Empty when there is no scope or the methods have no value yet. Callers treat the two alike: the
// row is hidden and the panel can't be built.
std::optional<PaymentMethodResolver> ExpenseEntryScreen::paymentMethodResolver() const {
    const std::optional<PaymentMethodScopeKey> scope = paymentMethodScope();
    if (!scope) return std::nullopt;
    const AsyncValue<PaymentMethodResolver> value = _container.read(paymentMethodResolverProvider(*scope));
    if (!value.hasValue()) return std::nullopt;
    return *value;
}

void ExpenseEntryScreen::pressAmountKey(const QString& key) {
    const ExpenseEntryReady* form = ready();
    if (!form) return;
    // The free function works out what the key does and changes nothing itself; its effects are
    // applied below. The `quillet::` prefix is needed because this method's own name would hide
    // it.
    const EntryAmountKeyOutcome outcome = quillet::pressAmountKey(_amountKeypad, key, form->amount, _inputs.queueEditMode);
    if (outcome.amount) send(UpdateAmount{*outcome.amount});
    // Stored before the step changes, since a step change renders at once and the amount row reads
    // the keypad.
    _amountKeypad = outcome.keypad;
    if (outcome.activeStep) _steps->setStep(*outcome.activeStep);
    if (outcome.focusStoreField) {
        // The field takes the focus shortly after the key has been dealt with, not inside its
        // handler. Gaining it switches the form to keyboard input.
        singleShot(100, this, [this] { _storeField->setFocus(Qt::OtherFocusReason); });
    }
    // Needed even when the step stayed the same: a key that only extends an expression changes
    // neither step nor, perhaps, the form's amount.
    render();
}

void ExpenseEntryScreen::pressUnitPriceKey(const QString& key) {
    const EntryUnitPriceKeyOutcome outcome = quillet::pressUnitPriceKey(_unitPriceKeypad, key);
    if (outcome.revealPriceDisplay) _purchaseItems->revealUnitPriceDisplay();
    if (outcome.commitItem) {
        // `confirmUnitPrice` takes no argument, so the committed price has to be in the shared
        // value before the call. The keypad's next state is stored only afterwards, as it would
        // overwrite that price. An outcome that commits must carry a price, since it is read
        // without a check.
        _unitPriceValue->setValue(*outcome.committedPrice);
        _purchaseItems->confirmUnitPrice();
    }
    _unitPriceKeypad = outcome.keypad;
    _unitPriceValue->setValue(_unitPriceKeypad.value);
    if (outcome.close) _steps->setStep(EntryStepController::kNone);
    render();
}

void ExpenseEntryScreen::handlePurchaseItemsChanged(QList<PurchaseItem> items) {
    fireAndForget(applyPurchaseItems(std::move(items)), kExpenseEntryScreenTag);
}

// Applies edited items in two awaited steps, first the amount still on the keypad and then the
// items, so the items are weighed against the amount the user sees. With 0 in the form and 1200 on
// the keypad, 1200 is sent first; with 0 on the keypad the form's own amount stands and the first
// step is skipped.
QCoro::Task<void> ExpenseEntryScreen::applyPurchaseItems(QList<PurchaseItem> items) {
    const ExpenseEntryReady* form = ready();
    if (!form) co_return;
    // A price typed on the keypad and not confirmed yet counts as the amount.
    const qint64 typed = _amountKeypad.keypadAmount > 0 ? _amountKeypad.keypadAmount : form->amount;
    QPointer<ExpenseEntryScreen> self(this);
    if (typed != form->amount) {
        ExpenseEntryIntent commit = UpdateAmount{typed};
        QCoro::Task<void> committing = _viewModel->onIntent(std::move(commit));
        co_await std::move(committing);
        // The screen can be closed while the intent runs. The guard is checked after each wait,
        // before a member is used again.
        if (!self) co_return;
    }
    ExpenseEntryIntent edit = EditPurchaseItems{std::move(items)};
    QCoro::Task<void> editing = _viewModel->onIntent(std::move(edit));
    co_await std::move(editing);
    if (!self) co_return;
    // The amount may have followed the items: the keypad shows it.
    const ExpenseEntryReady* after = ready();
    // The state is read again because the earlier pointer led into the state before the intents.
    // If the items brought the amount from 1200 to 1500, the keypad takes over 1500, so the next
    // call doesn't mistake the old 1200 for a newly typed price.
    if (after && after->amount != typed) {
        _amountKeypad.keypadAmount = after->amount;
        render();
    }
}

// Remembers the choice under the current ledger as well as sending it. A new entry then goes on to
// the amount, while a queue item, where single values are corrected, just closes the panel.
void ExpenseEntryScreen::pickCategory(const QString& categoryId) {
    _categoryIdByLedger.insert(_ledger, categoryId);
    send(SelectCategory{categoryId});
    if (_inputs.queueEditMode) {
        removeTextFocus();
        _steps->setStep(EntryStepController::kNone);
        return;
    }
    const ExpenseEntryReady* form = ready();
    // The keypad is loaded before the step opens it, so leftovers of an earlier expression are
    // gone when it appears.
    setAmountKeypad(EntryAmountKeypad::openedOn(form ? form->amount : 0));
    _steps->setStep(EntryStepController::kAmount);
}

// An empty id is a valid pick and means no payment method. Outside queue editing the category step
// follows.
void ExpenseEntryScreen::pickPaymentMethod(const std::optional<QString>& paymentMethodId) {
    send(SelectPaymentMethod{paymentMethodId});
    if (_inputs.queueEditMode) {
        removeTextFocus();
        _steps->setStep(EntryStepController::kNone);
        return;
    }
    startEditing(EntryStepController::kCategory);
}

void ExpenseEntryScreen::keyPressEvent(QKeyEvent* event) {
    // The unit price step is handled first because `handleEntryPanelKey` sends keypad keys to the
    // amount; without this branch, digits meant for an item's price would change the expense's
    // total. Keys the keypad doesn't know fall through to the common handling.
    if (_steps->activeStep() == EntryStepController::kUnitPrice) {
        if (auto key = keypadKeyForKeyPress(event->key(), event->text(), false)) {
            pressUnitPriceKey(*key);
            event->accept();
            return;
        }
    }
    if (handleEntryPanelKey(*_steps, event, [this](const QString& key) { pressAmountKey(key); })) return;
    // Keys that nobody took go to the base class, which lets them travel on to the parent.
    QWidget::keyPressEvent(event);
}

// Sees the events of the store field and the memo and, in queue editing, those of the page. A
// resize of the page is only observed and still reaches it; true is returned just for events the
// text fields' handler used up.
bool ExpenseEntryScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _readyPage && event->type() == QEvent::Resize) layoutQueueEditSaveBar();
    if (handleEntryTextFieldEvent(*_steps, watched, event, _storeField, _memoField, [this] { render(); }, [this] { removeTextFocus(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

// ---- the text fields and the ledger ----

void ExpenseEntryScreen::setStoreText(const QString& store) { _storeField->setText(store); }

void ExpenseEntryScreen::setMemoText(const QString& memo) {
    // `setPlainText` emits `textChanged` before it returns, so the flag has to be up around the
    // call and down again right after. If it stayed up, later typing would no longer reach the
    // form.
    _memoField->setProperty("programmatic", true);
    _memoField->setPlainText(memo);
    _memoField->setProperty("programmatic", false);
}

// Only swaps the ledger and redraws. The form's category and payment method are not adjusted here,
// so a caller that changes ledgers has to see to them.
void ExpenseEntryScreen::setLedger(const LedgerRef& ledger) {
    _ledger = ledger;
    render();
}

void ExpenseEntryScreen::rememberCategory(const LedgerRef& ledger, const QString& categoryId) {
    _categoryIdByLedger.insert(ledger, categoryId);
}

void ExpenseEntryScreen::notifyLedgerFallbackOnce() {
    // The notice is shown at most once for each screen, however often the fallback is met.
    if (_ledgerFallbackNoticeShown) return;
    _ledgerFallbackNoticeShown = true;
    showMessage(tr3(QStringLiteral("별도 가계부를 찾을 수 없어 기본 가계부로 입력해요."),
                    QStringLiteral("別家計簿が見つからないため、基本の家計簿に入力します。"),
                    QStringLiteral("The separate ledger wasn't found, so this goes to your main ledger.")));
}

// The group id is taken by value because the coroutine can be suspended while it waits, and a
// reference to the caller's string might not last that long.
QCoro::Task<QList<SharedCategory>> ExpenseEntryScreen::sharedCategories(QString groupId) {
    QList<SharedCategory> categories = co_await _container.future(sharedCategoriesRemoteProvider(groupId));
    co_return categories;
}

// The time of capture wins when the inputs have one; otherwise the current time is used.
QDateTime ExpenseEntryScreen::parsedDateBase() const { return _inputs.capturedAt.value_or(Clock::current().now()); }

entry_form::LedgerTarget ExpenseEntryScreen::ledgerTarget() const {
    entry_form::LedgerTarget target;
    target.shared = _ledger.isShared();
    target.groupId = _ledger.sharedGroupId;
    return target;
}

// A personal expense under edit is known by the id in the form, a shared one by the id in the
// inputs, so either is enough.
bool ExpenseEntryScreen::editing(const ExpenseEntryReady& form) const {
    return form.editingExpenseId.has_value() || _inputs.sharedExpenseId.has_value();
}

bool ExpenseEntryScreen::hasExistingInstallmentSeries(const ExpenseEntryReady& form) const {
    // The group id decides, not the number of months: a form set to 12 months but without a group
    // id isn't part of a series yet.
    return form.installmentGroupId.has_value();
}

}  // namespace quillet
