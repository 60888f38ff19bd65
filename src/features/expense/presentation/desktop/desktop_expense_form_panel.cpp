/*
 * Builds the desktop expense form and keeps it in step with the state of its screen. Widgets are
 * made once in the constructor; user actions go to the screen as events, and render() copies the
 * resulting state back. The texts of amount, store and memo are left out of render() and filled by
 * separate methods, so a redraw does not disturb typing; _fillingTexts keeps such fills from being
 * sent back as edits. Payment methods and shared categories may arrive later and then cause
 * another render. In a read-only detail view, the first click on certain fields switches the
 * screen to editing.
 */
#include "features/expense/presentation/desktop/desktop_expense_form_panel.h"

#include "base/fire_and_forget.h"
#include "core/constants/app_limits.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/utils/date_time_merge.h"
#include "features/batch/domain/queue_expense_timestamp.h"
#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/expense_store_context.h"
#include "features/expense/presentation/desktop/desktop_entry_pickers.h"
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_overlay.h"
#include "features/expense/presentation/desktop/desktop_locked_ledger_chip.h"
#include "features/expense/presentation/entry/expense_entry_form_rules.h"
#include "features/shared_ledger/domain/shared_expense_repository.h"
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "features/expense/presentation/desktop_expense_entry_rules.h"
#include "features/expense_image/presentation/widgets/expense_attachment_section.h"
#include "features/expense_image/presentation/widgets/expense_image_section.h"
#include "features/expense/presentation/widgets/expense_original_text_section.h"
#include "features/expense/presentation/widgets/purchase_item_editor.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/payment_method/domain/payment_method_scope_key.h"
#include "features/payment_method/presentation/desktop/payment_method_picker.h"
#include "features/payment_method/presentation/payment_method_options.h"
#include "features/payment_method/presentation/payment_method_type_labels.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/category_icons.h"
#include "theme/icon_font.h"
#include "widgets/desktop_entry_form.h"
#include "widgets/entry_field_metrics.h"
#include "widgets/entry_suggestion_anchor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace quillet {

using namespace expense_entry;

namespace {

const QString kDesktopExpenseFormPanelTag = QStringLiteral("DesktopExpenseEntry");

// Of our currencies only the dollar is typed with cents.
bool amountsHaveCents(ProviderContainer& container) {
    // Reading typed text and writing amountText both ask this, so an amount shown in the field can
    // be read back by the same rule.
    return container.read(currencyConfigProvider)->code() == QLatin1String("USD");
}

// The border rule names the frame by its object name. A bare QFrame rule would also reach child
// widgets such as labels, since QLabel is a QFrame.
QFrame* card(const QString& name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 16px; }")
                             .arg(name, AppColors::of(parent).border.name()));
    return frame;
}

QLabel* subtitle(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; margin-left: 26px;").arg(AppColors::of(parent).textSecondary.name()));
    return label;
}

}  // namespace

// Creates the widgets with no values in them; values come with render() and fillTexts(). The
// buttons start coroutines through fireAndForget because a click handler cannot await.
DesktopExpenseFormPanel::DesktopExpenseFormPanel(ProviderContainer& container, DesktopExpenseEntryScreen& screen, QWidget* parent)
    : QWidget(parent), _container(container), _screen(screen) {
    setObjectName(QStringLiteral("desktop_expense_form_panel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    // The content follows the width of the scroll area, and the column inside it stops growing at
    // kMaxWidth.
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(_scroll);
    auto* content = new QWidget(_scroll);
    content->setObjectName(QStringLiteral("desktop_expense_form_content"));
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(20, 8, 20, 24);
    auto* column = new QWidget(content);
    column->setMaximumWidth(kMaxWidth);
    centring->addWidget(column);
    _scroll->setWidget(content);
    _column = new QVBoxLayout(column);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(12);
    // An empty place above the cards, for the receipt image section that renderSections adds once
    // an expense is loaded; _bottom below serves the original text in the same way.
    _top = new QVBoxLayout;
    _column->addLayout(_top);

    QFrame* fields = card(QStringLiteral("desktop_expense_fields_card"), column);
    auto* form = new QVBoxLayout(fields);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(14);

    // The ledger, when the user has shared ledgers.
    _ledgerRow = desktopEntryLedgerRow(QStringLiteral("desktop_expense_ledger_row"), _ledgerSlot, fields);
    // The row is permanent, but the chip inside _ledgerSlot is replaced by renderLedgerField when
    // the ledger data changes.
    form->addWidget(_ledgerRow);

    // Date and time.
    auto* when = new DesktopDateTimeRow([this] { fireAndForget(showDatePicker(), kDesktopExpenseFormPanelTag); },
                                        [this] { fireAndForget(showTimePicker(), kDesktopExpenseFormPanelTag); }, fields);
    // The two buttons are kept because render() sets their labels and the tab order below names
    // them.
    _dateButton = when->dateButton();
    _dateButton->setObjectName(QStringLiteral("desktop_expense_date_button"));
    _timeButton = when->timeButton();
    _timeButton->setObjectName(QStringLiteral("desktop_expense_time_button"));
    form->addWidget(new DesktopLabeledField(tr3(QStringLiteral("일시"), QStringLiteral("日時"), QStringLiteral("Date & Time")), when, fields));

    // Payment method.
    _paymentMethod = new DesktopFieldButton(QStringLiteral("payments"), QString(), [this] { fireAndForget(pickPaymentMethod(), kDesktopExpenseFormPanelTag); }, fields);
    _paymentMethod->setObjectName(QStringLiteral("desktop_expense_payment_method_field"));
    _paymentRow = new DesktopLabeledField(tr3(QStringLiteral("지출수단"), QStringLiteral("支出手段"), QStringLiteral("Payment method")),
                                          _paymentMethod, fields);
    form->addWidget(_paymentRow);

    // Category.
    _category = new QComboBox(fields);
    _category->setObjectName(QStringLiteral("desktop_expense_category_dropdown"));
    _category->setPlaceholderText(tr3(QStringLiteral("선택"), QStringLiteral("選択"), QStringLiteral("Select")));
    _category->setMinimumHeight(DesktopFieldButton::kHeight);
    // The filter catches the first click in a read-only view before the list can open.
    _category->installEventFilter(this);
    // activated is emitted for a choice by the user and not for setCurrentIndex, so the selection
    // made by renderCategories does not come back as an event.
    connect(_category, &QComboBox::activated, this, [this](int index) {
        // _categoryIds runs parallel to the rows of the combo box, so the row number is the index
        // of the id; the bounds test covers a row without an id.
        if (_screen.isReadOnly() || index < 0 || index >= _categoryIds.size()) return;
        _screen.rememberCategory(_categoryIds[index]);
        _screen.send(SelectCategory{_categoryIds[index]});
    });
    form->addWidget(new DesktopLabeledField(tr3(QStringLiteral("카테고리"), QStringLiteral("カテゴリー"), QStringLiteral("Category")), _category, fields));

    // Amount: any text may be typed; a text that is no amount is refused
    // with a hint under the field, never read as another amount.
    auto* amountBox = new QWidget(fields);
    auto* amountColumn = new QVBoxLayout(amountBox);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->setSpacing(6);
    auto* amountRow = new QHBoxLayout;
    amountRow->setContentsMargins(0, 0, 0, 0);
    amountColumn->addLayout(amountRow);
    _amount = new QLineEdit(amountBox);
    _amount->setObjectName(QStringLiteral("desktop_expense_amount_field"));
    _amount->setPlaceholderText(QStringLiteral("0"));
    _amount->setInputMethodHints(Qt::ImhDigitsOnly);
    _amount->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 600; color: %1;").arg(AppColors::primary.name()));
    _amount->installEventFilter(this);
    // textEdited reports typing and not setText. The amount is sent even when the text is refused;
    // the hint then marks the refusal for hasRefusedAmount().
    connect(_amount, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (_fillingTexts) return;
        const DesktopTypedAmount typed = desktopEntryAmountFromText(text, amountsHaveCents(_container));
        _amountHint->setText(typed.refusal.value_or(QString()));
        _amountHint->setVisible(typed.refusal.has_value());
        // Splits the amount as the state holds it: 12.5 is sent as whole 12 with exact 12.5, while
        // 12 is sent as whole 12 with no exact value.
        const qint64 whole = qint64(std::trunc(typed.amount));
        const std::optional<double> exact = typed.amount == double(whole) ? std::nullopt : std::optional<double>(typed.amount);
        _screen.send(UpdateAmount{whole, exact});
    });
    _amountSuffix = new QLabel(amountBox);
    amountRow->addWidget(_amount, 1);
    amountRow->addWidget(_amountSuffix);
    _amountHint = new QLabel(amountBox);
    _amountHint->setObjectName(QStringLiteral("desktop_expense_amount_hint"));
    _amountHint->setWordWrap(true);
    _amountHint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::danger.name()));
    // Whether this hint is hidden is also the record of a refused amount, read by
    // hasRefusedAmount(), so show and hide it only with that meaning.
    _amountHint->hide();
    _installmentChip = new QPushButton(amountBox);
    _installmentChip->setObjectName(QStringLiteral("desktop_expense_installment_chip"));
    _installmentChip->setCursor(Qt::PointingHandCursor);
    connect(_installmentChip, &QPushButton::clicked, this, [this] { fireAndForget(_screen.onInstallmentChipTapped(), kDesktopExpenseFormPanelTag); });
    amountRow->addWidget(_installmentChip);
    // The line under the amount of a stored series.
    _installmentSubRow = new QWidget(amountBox);
    _installmentSubRow->setObjectName(QStringLiteral("desktop_expense_installment_subrow"));
    auto* subColumn = new QVBoxLayout(_installmentSubRow);
    subColumn->setContentsMargins(0, 0, 0, 0);
    subColumn->setSpacing(4);
    _installmentBadge = new QLabel(_installmentSubRow);
    _installmentBadge->setObjectName(QStringLiteral("desktop_expense_payoff_badge"));
    _installmentBadge->setStyleSheet(QStringLiteral("background: #DCFCE7; color: %1; border-radius: 6px; padding: 2px 8px; font-size: 12px;"
                                                    " font-weight: 600;").arg(AppColors::success.name()));
    subColumn->addWidget(_installmentBadge, 0, Qt::AlignLeft);
    auto* subLine = new QHBoxLayout;
    _installmentLine = new QLabel(_installmentSubRow);
    _installmentLine->setObjectName(QStringLiteral("desktop_expense_installment_line"));
    _installmentLine->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppColors::of(this).textSecondary.name()));
    subLine->addWidget(_installmentLine);
    _payoffButton = new QPushButton(tr3(QStringLiteral("완납하기"), QStringLiteral("完済する"), QStringLiteral("Pay off")), _installmentSubRow);
    _payoffButton->setObjectName(QStringLiteral("desktop_expense_payoff_button"));
    _payoffButton->setCursor(Qt::PointingHandCursor);
    _payoffButton->setStyleSheet(QStringLiteral("QPushButton { background: #DCFCE7; color: %1; border: none; border-radius: 10px;"
                                                " padding: 2px 10px; font-size: 12px; font-weight: 600; }").arg(AppColors::success.name()));
    connect(_payoffButton, &QPushButton::clicked, this, [this] { fireAndForget(_screen.handleEarlyPayoff(), kDesktopExpenseFormPanelTag); });
    subLine->addWidget(_payoffButton);
    subLine->addStretch(1);
    subColumn->addLayout(subLine);
    // The hint is added before the instalment row and so appears directly under the amount.
    amountColumn->addWidget(_amountHint);
    amountColumn->addWidget(_installmentSubRow);
    _installmentSubRow->hide();
    form->addWidget(new DesktopLabeledField(tr3(QStringLiteral("금액"), QStringLiteral("金額"), QStringLiteral("Amount")), amountBox, fields));

    // Store, with suggestions from earlier expenses.
    _store = new QLineEdit(fields);
    _store->setObjectName(QStringLiteral("desktop_expense_store_field"));
    _store->setMinimumHeight(DesktopFieldButton::kHeight);  // as tall as the fields above it
    _store->installEventFilter(this);
    connect(_store, &QLineEdit::textEdited, this, [this](const QString& text) { _screen.send(UpdateStore{text}); });
    // The anchor asks the first function for suggestions while the second one receives the pick.
    // The query is passed by value because the function is a coroutine.
    _storeSuggestions = new EntrySuggestionAnchor(
        _store,
        [this](QString query) -> QCoro::Task<QStringList> {
            QStringList found;
            try {
                ExpenseDataSource source;
                found = source.suggestStores(query);
            } catch (...) {
                found.clear();  // no suggestions is the answer when the ledger cannot be read
            }
            co_return found;
        },
        [this](const QString& picked) {
            // A pick is no typing and so gives no textEdited from the field; the new store must be
            // sent here.
            _screen.send(UpdateStore{picked});
            AnalyticsService::instance().logEntrySuggestionPicked(QStringLiteral("expense_store"));
        });
    form->addWidget(new DesktopLabeledField(tr3(QStringLiteral("사용처"), QStringLiteral("利用先"), QStringLiteral("Store")), _store, fields));

    // Memo, up to three lines; Tab moves on instead of typing a tab.
    _memo = new QPlainTextEdit(fields);
    _memo->setObjectName(QStringLiteral("desktop_expense_memo_field"));
    _memo->setPlaceholderText(tr3(QStringLiteral("선택 사항"), QStringLiteral("任意"), QStringLiteral("Optional")));
    _memo->setTabChangesFocus(true);
    // Three lines of text plus 18 pixels: with a line spacing of 16 the field is 66 pixels high.
    _memo->setFixedHeight(_memo->fontMetrics().lineSpacing() * 3 + 18);
    _memo->installEventFilter(this);
    // Unlike textEdited of the line edits, this signal also fires for setPlainText. Without the
    // _fillingTexts test, each fill by code would be sent to the screen as an edit.
    connect(_memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!_fillingTexts && !_memo->isReadOnly()) _screen.send(UpdateMemo{_memo->toPlainText()});
    });
    form->addWidget(new DesktopLabeledField(tr3(QStringLiteral("메모"), QStringLiteral("メモ"), QStringLiteral("Memo")), _memo, fields));

    // Photo memos: the section is made once the form knows the expense.
    auto* photos = new QWidget(fields);
    // renderPhotoMemos puts the section in here and replaces it when the form changes from draft
    // photos to a stored expense.
    _photoSlot = new QVBoxLayout(photos);
    _photoSlot->setContentsMargins(0, 0, 0, 0);
    _photoRow = new DesktopLabeledField(tr3(QStringLiteral("사진 메모"), QStringLiteral("写真メモ"), QStringLiteral("Photo memos")), photos, fields);
    _photoRow->setObjectName(QStringLiteral("desktop_expense_photo_memo_row"));
    form->addWidget(_photoRow);

    _fixed = new QCheckBox(tr3(QStringLiteral("고정지출"), QStringLiteral("固定支出"), QStringLiteral("Fixed expense")), fields);
    _fixed->setObjectName(QStringLiteral("desktop_expense_fixed_checkbox"));
    // clicked comes only from the user, so setChecked in render() does not send the value again.
    connect(_fixed, &QCheckBox::clicked, this, [this](bool checked) {
        _screen.send(ToggleRegisterAsFixedExpense{checked});
        // In the detail view a changed box is itself the start of an edit, so the screen is told
        // at once.
        if (_screen.mode() == DesktopEntryMode::detail) _screen.markStartedEditing();
    });
    _fixedSubtitle = subtitle(fields);
    form->addWidget(_fixed);
    form->addWidget(_fixedSubtitle);
    _exclude = new QCheckBox(tr3(QStringLiteral("지출제외"), QStringLiteral("支出除外"), QStringLiteral("Exclude from total")), fields);
    _exclude->setObjectName(QStringLiteral("desktop_expense_exclude_checkbox"));
    // Follows the same rule as the box above: user clicks only, and in the detail view a click
    // starts editing.
    connect(_exclude, &QCheckBox::clicked, this, [this](bool checked) {
        _screen.send(ToggleExcludedFromBudget{checked});
        if (_screen.mode() == DesktopEntryMode::detail) _screen.markStartedEditing();
    });
    _excludeSubtitle = subtitle(fields);
    _excludeSubtitle->setText(tr3(QStringLiteral("지출 합계에서 제외됩니다"), QStringLiteral("支出合計から除外されます"),
                                  QStringLiteral("Excluded from spending total")));
    form->addWidget(_exclude);
    form->addWidget(_excludeSubtitle);
    _column->addWidget(fields);

    _itemsCard = card(QStringLiteral("desktop_purchase_items_card"), column);
    auto* itemsLayout = new QVBoxLayout(_itemsCard);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    PurchaseItemEditor::Inputs itemInputs;
    // Changes to the items go through handlePurchaseItemsChanged, since they can also change the
    // amount of the form.
    itemInputs.onItemsChanged = [this](QList<PurchaseItem> items) { handlePurchaseItemsChanged(items); };
    // Working in the item editor counts as the start of editing even before an item changes.
    itemInputs.onInteraction = [this] { _screen.markStartedEditing(); };
    itemInputs.isDesktop = true;
    _items = new PurchaseItemEditor(std::move(itemInputs), _itemsCard);
    itemsLayout->addWidget(_items);
    _column->addWidget(_itemsCard);

    _bottom = new QVBoxLayout;
    _column->addLayout(_bottom);
    _errorBox = new DesktopEntryErrorBox(QStringLiteral("desktop_expense_error_box"), column, QStringLiteral("desktop_expense_error_text"));
    _errorText = _errorBox->text();
    _column->addWidget(_errorBox);
    // The stretch takes up spare height, so the cards stay at the top of a tall window.
    _column->addStretch(1);

    // Date, time, payment method, category, amount, store, memo.
    setTabOrder(_dateButton, _timeButton);
    // Each call puts its second widget right after its first, so the chain holds only if the calls
    // run from front to back.
    setTabOrder(_timeButton, _paymentMethod);
    setTabOrder(_paymentMethod, _category);
    setTabOrder(_category, _amount);
    setTabOrder(_amount, _store);
    setTabOrder(_store, _memo);

    // Comes last because a later change of the payment methods calls render(), which needs the
    // widgets made above.
    bindPaymentMethods();
}

// Ties the form to the payment methods of the screen's present ledger. It runs once at
// construction and again from render() when the ledger has changed.
void DesktopExpenseFormPanel::bindPaymentMethods() {
    // The methods of the ledger the form targets now.
    _boundLedger = _screen.ledger();
    // The old ledger's methods must not be offered for the new one. Until the new resolver
    // arrives, renderPaymentMethod hides the row.
    _resolver.reset();
    // Cancelled before the new listening starts, so a late update for the former ledger cannot
    // overwrite _resolver.
    _resolverSubscription.cancel();
    const PaymentMethodScopeKey scope = paymentMethodScopeFor(_boundLedger);
    // A value that is already loaded is used at once; the listener below brings later ones.
    const AsyncValue<PaymentMethodResolver> resolver = _container.read(paymentMethodResolverProvider(scope));
    if (resolver.hasValue()) _resolver = *resolver;
    _resolverSubscription = _container.listen(paymentMethodResolverProvider(scope), this, [this](const AsyncValue<PaymentMethodResolver>& value) {
        // A loading or failed state is skipped, so the last known methods stay in use.
        if (!value.hasValue()) return;
        _resolver = *value;
        // The state is fetched anew here, since the form may have changed since the binding. If it
        // is not ready, the next render picks up the resolver.
        if (const ExpenseEntryReady* form = ready()) render(*form);
    });
}

// Returns a pointer into the screen's state, or null while the form is not ready. An event can
// change that state, so callers copy the values they need before a send or a co_await.
const ExpenseEntryReady* DesktopExpenseFormPanel::ready() const { return std::get_if<ExpenseEntryReady>(&_screen.state()); }

// With a chosen category, the hint for an empty store is that category's name, which a shared save
// also stores in place of an empty store. Without a category the field just says that input is
// optional.
QString DesktopExpenseFormPanel::storePlaceholder(const ExpenseEntryReady& form) {
    if (form.categoryId.isEmpty() || form.categories.isEmpty())
        return tr3(QStringLiteral("입력 (선택)"), QStringLiteral("入力（任意）"), QStringLiteral("Enter (optional)"));
    if (const std::optional<Category> chosen = form.selectedCategory()) return chosen->name;
    // An id that matches no category falls back to the first one. The list is not empty here, as
    // that case returned above.
    return form.categories.first().name;
}

QString DesktopExpenseFormPanel::fixedExpenseSubtitle(int day) {
    const QString n = QString::number(day);
    return tr3(QStringLiteral("매달 ") + n + QStringLiteral("일 지출이 등록됩니다"), QStringLiteral("毎月") + n + QStringLiteral("日に支出が登録されます"),
               QStringLiteral("Registered on the ") + n + QStringLiteral("th of every month"));
}

// Copies the state into the widgets and may run after each event. It does not set the texts of
// amount, store and memo: doing so would move the cursor and replace what is being typed.
void DesktopExpenseFormPanel::render(const ExpenseEntryReady& form) {
    const bool readOnly = _screen.isReadOnly();
    // This comes before renderPaymentMethod, which would otherwise draw with the resolver of the
    // former ledger.
    if (!(_boundLedger == _screen.ledger())) bindPaymentMethods();
    renderSections(form);
    _dateButton->setLabel(desktopEntryDateLabel(form.date, Clock::current().now().date()));
    _timeButton->setLabel(desktopEntryTimeLabel(form.date));
    renderLedgerField(form, readOnly);
    renderPaymentMethod(form, readOnly);
    renderCategories(form, readOnly);
    renderInstallment(form, readOnly);

    const QString code = _container.read(currencyConfigProvider)->symbol();
    _amountSuffix->setText(code);
    _amount->setReadOnly(readOnly);
    _store->setReadOnly(readOnly);
    _store->setPlaceholderText(storePlaceholder(form));
    _memo->setReadOnly(readOnly);

    const bool personal = !_screen.ledger().isShared();
    const DesktopEntryMode mode = _screen.mode();
    const DesktopExpenseEntryArguments& arguments = _screen.arguments();
    const bool opened = mode == DesktopEntryMode::edit || mode == DesktopEntryMode::detail;
    // The fixed expense box is for the personal ledger. An opened expense always has it there; a
    // new entry has it only if it did not start from parsed data or an image.
    const bool fixedShown = personal && (opened || (!arguments.parsedData && !arguments.imagePath && !arguments.fromSharedImage));
    _fixed->setVisible(fixedShown);
    _fixed->setChecked(form.registerAsFixedExpense);
    // The note announces a new registration, so it stays away when the expense was a fixed one
    // from the start.
    _fixedSubtitle->setVisible(fixedShown && form.registerAsFixedExpense && !form.originalIsFixedExpense);
    _fixedSubtitle->setText(fixedExpenseSubtitle(form.date.date().day()));
    _exclude->setChecked(form.isExcludedFromBudget);
    _excludeSubtitle->setVisible(form.isExcludedFromBudget);

    // The editor gets the form's whole amount along with the items.
    _items->setItems(form.items, double(form.amount));
    _errorBox->setMessage(form.errorMessage);
}

// Adds the sections that depend on a loaded expense. Each is created when first needed and then
// kept, since render() comes here again and again.
void DesktopExpenseFormPanel::renderSections(const ExpenseEntryReady& form) {
    if (form.originalExpense && !_imageSection) {
        _imageSection = new ExpenseImageSection(_container, *form.originalExpense, [this] { _screen.send(ReceiptImageRemoved{}); },
                                                std::nullopt, {}, this);
        _top->addWidget(_imageSection);
    } else if (form.originalExpense && _imageSection) {
        // Later renders hand over the current expense instead of building a second section.
        _imageSection->setExpense(*form.originalExpense);
    }
    renderPhotoMemos(form);
    // The original text is shown only for an expense without an image. A missing value and an
    // empty string are treated alike for both fields.
    const bool showOriginalText = form.originalExpense && form.originalExpense->imagePath.value_or(QString()).isEmpty() &&
                                  !form.originalExpense->originalText.value_or(QString()).isEmpty();
    if (showOriginalText && !_originalText) {
        _originalText = new ExpenseOriginalTextSection(*form.originalExpense->originalText, this);
        _bottom->addWidget(_originalText);
    }
    // The section stays in the layout and is only hidden, for example once the expense has an
    // image path.
    if (_originalText) _originalText->setVisible(showOriginalText);
}

// Null while the form shows no photo memos, as for a queue item or an opened expense that has not
// loaded yet.
ExpenseAttachmentSection* DesktopExpenseFormPanel::photoMemos() const { return _photos; }

// Keeps a section of the right kind in place: one for drafts while the expense is new, or one
// bound to the stored expense.
void DesktopExpenseFormPanel::renderPhotoMemos(const ExpenseEntryReady& form) {
    // A queue item goes back to the queue with its values only, so photos
    // added there would be lost. An opened expense first renders the empty
    // form that precedes its load: its section waits for the expense and then
    // stores each photo at once.
    const DesktopEntryMode mode = _screen.mode();
    const bool opened = mode == DesktopEntryMode::edit || mode == DesktopEntryMode::detail;
    const bool saved = form.originalExpense.has_value();
    // A new entry wants the section at once with drafts, an opened expense only after it has
    // loaded, and a queue item not at all.
    const bool wanted = mode != DesktopEntryMode::queueEdit && (saved || !opened);
    _photoRow->setVisible(wanted);
    // A draft section for a saved expense, or a stored one for an unsaved expense, no longer fits
    // and must go. Draft mode true with saved true is such a mismatch; draft mode true with saved
    // false is kept.
    if (_photos && (!wanted || _photos->isDraftMode() == saved)) {
        _photos->hide();
        // The widget is freed on a later turn of the event loop, while the null pointer lets the
        // code below build its successor right away.
        _photos->deleteLater();
        _photos = nullptr;
    }
    // A fitting section is left alone, so an ordinary redraw does not reset it.
    if (!wanted || _photos) return;
    ExpenseAttachmentSection::Inputs inputs;
    if (saved) {
        inputs.expense = form.originalExpense;
        inputs.ledger = LedgerRef::personal();
        inputs.expenseCloudId = form.originalExpense->cloudId;
    } else {
        inputs.ledger = _screen.ledger();
        // The screen owns the list of drafts. A new section starts from its names, and changes go
        // back through onDraftsChanged, so the photos outlast the widget.
        inputs.draftFileNames = _screen.draftMemoPhotos().names();
        inputs.onDraftsChanged = [this](QStringList names) { _screen.replaceDraftMemoPhotos(std::move(names)); };
    }
    _photos = new ExpenseAttachmentSection(_container, inputs, this);
    _photoSlot->addWidget(_photos);
}

// Gives the categories of the ledger the form targets. No value means that a shared group's list
// is not loaded yet, whereas an empty list means it is loaded and has none.
std::optional<QList<Category>> DesktopExpenseFormPanel::categoryOptions(const ExpenseEntryReady& form) {
    const LedgerRef& ledger = _screen.ledger();
    if (!ledger.sharedGroupId) return form.categories;
    const QString groupId = *ledger.sharedGroupId;
    // Renders are frequent, so the group id is remembered to avoid adding a listener on each of
    // them.
    if (_listenedGroupId != groupId) {
        // Redraw once the group's categories arrive.
        _listenedGroupId = groupId;
        _container.listen(sharedCategoriesRemoteProvider(groupId), this, [this, groupId](const AsyncValue<QList<SharedCategory>>&) {
            // A change in a group that the form has since left must not cause a redraw.
            if (_listenedGroupId != groupId) return;
            if (const ExpenseEntryReady* now = ready()) render(*now);
        });
    }
    const std::optional<QList<SharedCategory>> shared = _screen.loadedSharedCategories(groupId);
    if (!shared) return std::nullopt;
    // Only id and name are taken over. The emoji stays unset, so the icon in the list is whatever
    // CategoryIcons::resolve gives without one.
    QList<Category> options;
    for (const SharedCategory& category : *shared) {
        Category option;
        option.id = category.id;
        option.name = category.name;
        options << option;
    }
    return options;
}

// Fills the combo box and marks the form's category. While the options are not loaded the box is
// empty and disabled.
void DesktopExpenseFormPanel::renderCategories(const ExpenseEntryReady& form, bool readOnly) {
    const std::optional<QList<Category>> options = categoryOptions(form);
    // A read-only form does not disable the box: a disabled widget gets no mouse press, and
    // eventFilter needs that press to switch to editing.
    _category->setEnabled(options.has_value());
    const QList<Category> categories = options.value_or(QList<Category>());
    QStringList ids;
    // The key joins what a row shows with its id, so a renamed category or a new emoji counts as a
    // change as much as an added one.
    for (const Category& category : categories) ids << category.id + QLatin1Char('|') + category.name + QLatin1Char('|') + category.emoji;
    static const char* kKeyProperty = "categoryKeys";
    // The rows are rebuilt only when the keys differ. Clearing them on each render would disturb a
    // list the user has open.
    if (_category->property(kKeyProperty).toStringList() != ids) {
        _category->clear();
        _categoryIds.clear();
        const QColor ink = AppColors::of(this).textPrimary;
        for (const Category& category : categories) {
            // An icon without a colour of its own is drawn in the theme's text colour.
            const CategoryIconData& icon = CategoryIcons::resolve(category.emoji);
            _category->addItem(IconFont::icon(icon.iconName, icon.color.isValid() ? icon.color : ink, 18), category.name);
            // Appended in step with addItem, which keeps row numbers and ids aligned for the
            // activated handler.
            _categoryIds << category.id;
        }
        _category->setProperty(kKeyProperty, ids);
    }
    // A category not among the options shows the hint.
    _category->setCurrentIndex(int(_categoryIds.indexOf(form.categoryId)));
    _category->setProperty("readOnlyLook", readOnly);
}

// Shows the payment method row only if the resolver is loaded and wants the field for the current
// method.
void DesktopExpenseFormPanel::renderPaymentMethod(const ExpenseEntryReady& form, bool readOnly) {
    // The form writes no method as an empty string, while the resolver expects a missing value.
    const std::optional<QString> current = form.paymentMethodId.isEmpty() ? std::nullopt : std::optional<QString>(form.paymentMethodId);
    const LedgerRef& ledger = _screen.ledger();
    const bool blankGroup = ledger.sharedGroupId && ledger.sharedGroupId->trimmed().isEmpty();
    const bool shown = !blankGroup && _resolver && _resolver->shouldShowFieldFor(current);
    _paymentRow->setVisible(shown);
    if (!shown) return;
    // Null both when no method is chosen and when the stored id matches none of this ledger's
    // methods; either way the button reads None in a muted look.
    const PaymentMethodEntity* method = _resolver->byId(current);
    if (method) {
        _paymentMethod->setIconName(paymentMethodTypeIconName(method->type));
        // The badge text is preferred, with the method's plain name where there is none.
        _paymentMethod->setLabel(paymentMethodBadgeText(*_resolver, current).value_or(method->name));
    } else {
        _paymentMethod->setIconName(QString());
        _paymentMethod->setLabel(tr3(QStringLiteral("없음"), QStringLiteral("なし"), QStringLiteral("None")));
    }
    _paymentMethod->setMuted(method == nullptr);
    _paymentMethod->setEnabled(!readOnly);
}

// Sets the three texts in one go without reporting them as edits. The flag matters most for the
// memo, whose signal fires for text set by code too. A leftover hint is hidden, since it belonged
// to the replaced text.
void DesktopExpenseFormPanel::fillTexts(const QString& store, const QString& memo, const QString& amount) {
    _fillingTexts = true;
    _store->setText(store);
    _memo->setPlainText(memo);
    _amount->setText(amount);
    _amountHint->hide();
    _fillingTexts = false;
}

// The focus is set on the next turn of the event loop, so that the event now being handled cannot
// take it away again. The guarded pointer covers a field destroyed before then.
void DesktopExpenseFormPanel::focusAmount() {
    QPointer<QLineEdit> field(_amount);
    QMetaObject::invokeMethod(
        this, [field] { if (field) field->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

// The result tells the caller whether there was an open item form to close.
bool DesktopExpenseFormPanel::hideItemFormIfOpen() {
    if (!_items->isFormOpen()) return false;
    _items->hideForm();
    return true;
}

// Switches a read-only view to editing and then focuses the given field; null means switch only. A
// form that is already editable is left untouched, so callers need not test first.
void DesktopExpenseFormPanel::startEditingWithFocus(QWidget* field) {
    if (!_screen.isReadOnly()) return;
    _screen.markStartedEditing();
    if (!field) return;
    // Queued so that the switch to editing and the click that caused it are finished before the
    // focus moves.
    QPointer<QWidget> target(field);
    QMetaObject::invokeMethod(
        this, [target] { if (target) target->setFocus(Qt::MouseFocusReason); }, Qt::QueuedConnection);
}

bool DesktopExpenseFormPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _memo && event->type() == QEvent::KeyPress) {
        // The memo is the last field: Enter moves on to Save, Shift+Enter
        // starts a new line of the memo.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the number pad; both must be
        // handled. With Shift held, the event goes on to the memo.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            _screen.saveButton()->setFocus(Qt::TabFocusReason);
            // Returning true swallows the key, otherwise the memo would also receive a line break.
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress && _screen.isReadOnly()) {
        if (watched == _category) {
            // The first click only switches to editing.
            startEditingWithFocus(nullptr);
            // The press is swallowed so that the list does not open with it; a second click opens
            // it.
            return true;
        }
        // Here the press is not swallowed: it goes on to the clicked field, and the queued focus
        // call follows it.
        if (watched == _amount || watched == _store || watched == _memo) startEditingWithFocus(static_cast<QWidget*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

// Lets the user pick a day. Opening the picker already switches a read-only view to editing, even
// if the user then cancels.
QCoro::Task<void> DesktopExpenseFormPanel::showDatePicker() {
    startEditingWithFocus(nullptr);
    const ExpenseEntryReady* form = ready();
    if (!form) co_return;
    // Copied before the await, as the state behind form can change while the picker is open.
    const QDateTime current = form->date;
    QPointer<DesktopExpenseFormPanel> self(this);
    // Today comes from the app's Clock, as in render(), and limits the last day offered.
    const QDate today = Clock::current().now().date();
    const QDate first = minExpenseDate().date();
    const QDate last = lastEntryDate(today);
    const QDate selected = current.date();
    const std::optional<QDate> picked = co_await pickEntryDate(this, selected, first, last);
    // A cancelled picker gives no value, and the date stays as it was. The panel may also be gone
    // by now.
    if (!self || !picked) co_return;
    // The picked day is joined with the earlier date value, so the picker need not know the time
    // of day.
    _screen.send(SelectDate{withPickedDay(current, *picked)});
}

// The counterpart of showDatePicker for the time: same switch to editing, same copy before the
// await, and the day is taken from the earlier value.
QCoro::Task<void> DesktopExpenseFormPanel::showTimePicker() {
    startEditingWithFocus(nullptr);
    const ExpenseEntryReady* form = ready();
    if (!form) co_return;
    const QDateTime current = form->date;
    QPointer<DesktopExpenseFormPanel> self(this);
    const QTime selected = current.time();
    const std::optional<QTime> picked = co_await pickEntryTime(this, selected);
    if (!self || !picked) co_return;
    _screen.send(SelectDate{withPickedTime(current, *picked)});
}

QCoro::Task<void> DesktopExpenseFormPanel::pickPaymentMethod() {
    const ExpenseEntryReady* form = ready();
    // Unlike the date and time buttons, this one does not start editing from a read-only view,
    // where renderPaymentMethod has disabled it as well.
    if (!form || !_resolver || _screen.isReadOnly()) co_return;
    const std::optional<QString> current = form->paymentMethodId.isEmpty() ? std::nullopt : std::optional<QString>(form->paymentMethodId);
    QPointer<DesktopExpenseFormPanel> self(this);
    // The dialog works on a copy, because bindPaymentMethods can replace or clear _resolver while
    // it is open.
    const PaymentMethodResolver resolver = *_resolver;
    QCoro::Task<std::optional<PaymentMethodPickResult>> picking = PaymentMethodPicker::pick(this, current, resolver);
    const std::optional<PaymentMethodPickResult> picked = co_await std::move(picking);
    // No result means that the picker was left without a choice, so the present method stays.
    if (!self || !picked) co_return;
    if (_screen.mode() == DesktopEntryMode::detail) _screen.markStartedEditing();
    _screen.send(SelectPaymentMethod{picked->paymentMethodId});
}

// Sends the new items to the screen and then checks whether the state's amount moved with them,
// because render() does not write the amount field.
void DesktopExpenseFormPanel::handlePurchaseItemsChanged(const QList<PurchaseItem>& items) {
    const ExpenseEntryReady* before = ready();
    // Taken as a number before the send, since the state that before points into is the one the
    // event changes.
    const qint64 amountBefore = before ? before->amount : 0;
    _screen.send(EditPurchaseItems{items});
    const ExpenseEntryReady* after = ready();
    // An unchanged amount leaves the field's text as the user typed it. If the items move it from
    // 20 to 30, the field is rewritten as 30.
    if (before && after && after->amount != amountBefore) {
        _fillingTexts = true;
        _amount->setText(QString::number(after->amount));
        _fillingTexts = false;
    }
}

// Shows an amount without sending it; the caller sends UpdateAmount itself, as applyParsedData
// does. The hint is hidden because it spoke of the text now replaced.
void DesktopExpenseFormPanel::setAmountText(const QString& text) {
    _fillingTexts = true;
    _amount->setText(text);
    _amountHint->hide();
    _fillingTexts = false;
}

// isHidden() looks at the hint's own state. isVisible() would also be false while the panel around
// it is not on screen, and a refused amount would then be missed.
bool DesktopExpenseFormPanel::hasRefusedAmount() const { return !_amountHint->isHidden(); }

// Writes an amount by the same cents rule that is used to read the typed text.
QString DesktopExpenseFormPanel::amountText(double amount) const { return desktopEntryAmountText(amount, amountsHaveCents(_container)); }

// Changes the display only; the caller has to send UpdateStore for the state to follow.
void DesktopExpenseFormPanel::setStoreText(const QString& text) {
    _fillingTexts = true;
    _store->setText(text);
    _fillingTexts = false;
}

// setPlainText fires textChanged, so the flag is what keeps this from being sent as an edit. The
// caller sends UpdateMemo itself.
void DesktopExpenseFormPanel::setMemoText(const QString& text) {
    _fillingTexts = true;
    _memo->setPlainText(text);
    _fillingTexts = false;
}

// Shows the target ledger as a chip to choose from, or as a locked chip if the expense may not
// move. Without shared ledgers there is nothing to choose and the row is hidden.
void DesktopExpenseFormPanel::renderLedgerField(const ExpenseEntryReady& form, bool readOnly) {
    const QList<SharedLedgerGroup> groups = _screen.knownGroups();
    _ledgerRow->setVisible(!groups.isEmpty());
    if (groups.isEmpty()) return;
    // Asked on each render, before the early return below, so the screen's knowledge of the block
    // is brought up to date even if the chip stays.
    const std::optional<ExpenseLedgerMoveBlock> block = _screen.syncLedgerMoveBlock(form);
    const LedgerRef& ledger = _screen.ledger();
    const QString name = _screen.ledgerDisplayName(ledger);
    // The key holds what the chip depends on: ledger, its name, the reason for a block or a dash,
    // and the groups. Renaming a group from Home to Trip changes it and forces a new chip.
    QStringList key{ledger.toString(), name, block ? QString::number(int(*block)) : QStringLiteral("-")};
    for (const SharedLedgerGroup& group : groups) key << group.id + QLatin1Char('=') + group.name;
    const QString joined = key.join(QLatin1Char('|'));
    // An equal key keeps the present chip, so a redraw does not replace one that is in use.
    if (joined == _ledgerFieldKey) return;
    _ledgerFieldKey = joined;
    while (QLayoutItem* item = _ledgerSlot->takeAt(0)) {
        // A chip may be the sender of this change: it goes on the next turn.
        if (QWidget* widget = item->widget()) {
            // The old chip lives on until the next turn; without its name, a search by object name
            // finds only the new one.
            widget->setObjectName(QString());
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller, and deleting it does not delete the widget,
        // which is why both are dealt with.
        delete item;
    }
    QWidget* holder = _ledgerSlot->parentWidget();
    if (block) {
        // A copy for the handler, which runs long after block is gone.
        const ExpenseLedgerMoveBlock reason = *block;
        _ledgerSlot->addWidget(new DesktopLockedLedgerChip(name, ledger.isShared(), [this, reason] {
            fireAndForget(_screen.showLedgerMoveBlocked(reason), kDesktopExpenseFormPanelTag);
        }, holder), 0, Qt::AlignLeft);
        return;
    }
    auto* chip = new LedgerDropdownChip(ledger, groups, [this](const LedgerRef& target) {
        // Any choice switches a read-only detail into editing.
        if (_screen.isReadOnly()) _screen.markStartedEditing();
        // The chip only reports the choice. The screen handles it, and a changed ledger shows up
        // here through the next render.
        fireAndForget(_screen.onLedgerSelected(target), kDesktopExpenseFormPanelTag);
    }, {}, holder);
    chip->setObjectName(QStringLiteral("desktop_expense_ledger_chip"));
    _ledgerSlot->addWidget(chip, 0, Qt::AlignLeft);
}

// Draws the instalment chip beside the amount and, for a stored series, the line below it with
// either the payoff badge or the pay off button.
void DesktopExpenseFormPanel::renderInstallment(const ExpenseEntryReady& form, bool readOnly) {
    const bool fixed = form.registerAsFixedExpense;
    const bool stored = form.editingExpenseId.has_value();
    // Counts as a series only if the expense is stored, has at least two months and carries a
    // group id; three months without a group id do not qualify.
    const bool existingSeries = stored && form.installmentMonths.value_or(0) > 1 && form.installmentGroupId.has_value();
    // A fixed expense cannot be entered as an instalment here, so the chip disappears while that
    // box is ticked.
    _installmentChip->setVisible(!fixed);
    const entry_form::InstallmentChip chip = entry_form::installmentChip(form, stored, existingSeries, form.installmentCurrent);
    _installmentChip->setText(chip.text);
    _installmentChip->setProperty("kind", int(chip.kind));
    // The rule is left open on purpose: each of the three branches below adds its colours and the
    // closing brace, so a new branch must do the same.
    QString look = QStringLiteral("QPushButton { border-radius: 12px; padding: 4px 10px; font-size: 12px; border: none; ");
    if (chip.kind == entry_form::InstallmentChip::Kind::paidOff) look += QStringLiteral("background: #DCFCE7; color: %1; font-weight: 600; }").arg(AppColors::success.name());
    else if (chip.highlighted) look += QStringLiteral("background: #E0F7F7; color: %1; font-weight: 600; }").arg(AppColors::primary.name());
    else look += QStringLiteral("background: #F3F4F6; color: #6B7280; }");
    _installmentChip->setStyleSheet(look);
    // Only the cursor changes; the button stays enabled and its clicks still reach
    // onInstallmentChipTapped.
    _installmentChip->setCursor(chip.kind == entry_form::InstallmentChip::Kind::paidOff || readOnly ? Qt::ArrowCursor : Qt::PointingHandCursor);

    // Needs a stored expense but, unlike existingSeries, no group id. A new entry over three
    // months therefore shows its chip but not this line.
    const bool subRow = !fixed && stored && form.installmentMonths.value_or(0) >= 2;
    _installmentSubRow->setVisible(subRow);
    if (!subRow) return;
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    // A series paid off early shows the badge and a summary. It returns here, so the pay off
    // button stays hidden.
    if (form.isEarlyPayoff) {
        _installmentBadge->setText(QStringLiteral("✓ ") + entry_form::earlyPayoffBadgeText(form));
        _installmentBadge->show();
        _installmentLine->setText(entry_form::earlyPayoffSummaryText(form, *formatter));
        _payoffButton->hide();
        return;
    }
    // Hidden explicitly, since the widgets are reused and an earlier render may have shown it.
    _installmentBadge->hide();
    const entry_form::InstallmentDetail detail =
        entry_form::installmentDetail(form, form.installmentGroupId.has_value(), false, form.installmentCurrent, *formatter);
    _installmentLine->setText(detail.text);
    // Whether paying off is offered decides if the button is seen; a read-only form or a running
    // operation only disables it.
    _payoffButton->setVisible(detail.offersPayoff);
    _payoffButton->setEnabled(!readOnly && !_screen.isProcessing());
}

}  // namespace quillet
