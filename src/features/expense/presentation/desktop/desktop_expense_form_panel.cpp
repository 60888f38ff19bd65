#include "features/expense/presentation/desktop/desktop_expense_form_panel.h"

#include "base/fire_and_forget.h"
#include "core/constants/app_limits.h"
#include "core/currency/currency_provider.h"
#include "core/utils/date_time_merge.h"
#include "features/batch/domain/queue_expense_timestamp.h"
#include "features/expense/data/expense_data_source.h"
#include "features/expense/data/expense_store_context.h"
#include "features/expense/presentation/desktop/desktop_entry_pickers.h"
#include "features/expense/presentation/desktop/desktop_expense_entry_screen.h"
#include "features/expense/presentation/desktop/desktop_expense_overlay.h"
#include "features/expense/presentation/desktop_expense_entry_rules.h"
#include "features/expense/presentation/widgets/expense_attachment_section.h"
#include "features/expense/presentation/widgets/expense_image_section.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

using namespace expense_entry;

namespace {

const QString kTag = QStringLiteral("DesktopExpenseEntry");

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

DesktopExpenseFormPanel::DesktopExpenseFormPanel(ProviderContainer& container, DesktopExpenseEntryScreen& screen, QWidget* parent)
    : QWidget(parent), _container(container), _screen(screen) {
    setObjectName(QStringLiteral("desktop_expense_form_panel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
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
    _top = new QVBoxLayout;
    _column->addLayout(_top);

    QFrame* fields = card(QStringLiteral("desktop_expense_fields_card"), column);
    auto* form = new QVBoxLayout(fields);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(14);

    // Date and time.
    auto* when = new QWidget(fields);
    auto* whenRow = new QHBoxLayout(when);
    whenRow->setContentsMargins(0, 0, 0, 0);
    whenRow->setSpacing(12);
    _dateButton = new DesktopFieldButton(QStringLiteral("calendar_today"), QString(), [this] { fireAndForget(showDatePicker(), kTag); }, when);
    _dateButton->setObjectName(QStringLiteral("desktop_expense_date_button"));
    _timeButton = new DesktopFieldButton(QStringLiteral("schedule"), QString(), [this] { fireAndForget(showTimePicker(), kTag); }, when);
    _timeButton->setObjectName(QStringLiteral("desktop_expense_time_button"));
    whenRow->addWidget(_dateButton, 1);
    whenRow->addWidget(_timeButton, 1);
    form->addWidget(new DesktopLabeledField(tr3(QStringLiteral("일시"), QStringLiteral("日時"), QStringLiteral("Date & Time")), when, fields));

    // Payment method.
    _paymentMethod = new DesktopFieldButton(QStringLiteral("payments"), QString(), [this] { fireAndForget(pickPaymentMethod(), kTag); }, fields);
    _paymentMethod->setObjectName(QStringLiteral("desktop_expense_payment_method_field"));
    _paymentRow = new DesktopLabeledField(tr3(QStringLiteral("지출수단"), QStringLiteral("支出手段"), QStringLiteral("Payment method")),
                                          _paymentMethod, fields);
    form->addWidget(_paymentRow);

    // Category.
    _category = new QComboBox(fields);
    _category->setObjectName(QStringLiteral("desktop_expense_category_dropdown"));
    _category->setPlaceholderText(tr3(QStringLiteral("선택"), QStringLiteral("選択"), QStringLiteral("Select")));
    _category->setMinimumHeight(DesktopFieldButton::kHeight);
    _category->installEventFilter(this);
    connect(_category, &QComboBox::activated, this, [this](int index) {
        if (_screen.isReadOnly() || index < 0 || index >= _categoryIds.size()) return;
        _screen.send(SelectCategory{_categoryIds[index]});
    });
    form->addWidget(new DesktopLabeledField(tr3(QStringLiteral("카테고리"), QStringLiteral("カテゴリー"), QStringLiteral("Category")), _category, fields));

    // Amount: any text may be typed; its digits are the amount.
    auto* amountBox = new QWidget(fields);
    auto* amountRow = new QHBoxLayout(amountBox);
    amountRow->setContentsMargins(0, 0, 0, 0);
    _amount = new QLineEdit(amountBox);
    _amount->setObjectName(QStringLiteral("desktop_expense_amount_field"));
    _amount->setPlaceholderText(QStringLiteral("0"));
    _amount->setInputMethodHints(Qt::ImhDigitsOnly);
    _amount->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 600; color: %1;").arg(AppColors::primary.name()));
    _amount->installEventFilter(this);
    connect(_amount, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!_fillingTexts) _screen.send(UpdateAmount{desktopEntryAmountFromText(text)});
    });
    _amountSuffix = new QLabel(amountBox);
    amountRow->addWidget(_amount, 1);
    amountRow->addWidget(_amountSuffix);
    form->addWidget(new DesktopLabeledField(tr3(QStringLiteral("금액"), QStringLiteral("金額"), QStringLiteral("Amount")), amountBox, fields));

    // Store, with suggestions from earlier expenses.
    _store = new QLineEdit(fields);
    _store->setObjectName(QStringLiteral("desktop_expense_store_field"));
    _store->setMinimumHeight(DesktopFieldButton::kHeight);  // as tall as the fields above it
    _store->installEventFilter(this);
    connect(_store, &QLineEdit::textEdited, this, [this](const QString& text) { _screen.send(UpdateStore{text}); });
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
            _screen.send(UpdateStore{picked});
            AnalyticsService::instance().logEntrySuggestionPicked(QStringLiteral("expense_store"));
        });
    form->addWidget(new DesktopLabeledField(tr3(QStringLiteral("사용처"), QStringLiteral("利用先"), QStringLiteral("Store")), _store, fields));

    // Memo, up to three lines; Tab moves on instead of typing a tab.
    _memo = new QPlainTextEdit(fields);
    _memo->setObjectName(QStringLiteral("desktop_expense_memo_field"));
    _memo->setPlaceholderText(tr3(QStringLiteral("선택 사항"), QStringLiteral("任意"), QStringLiteral("Optional")));
    _memo->setTabChangesFocus(true);
    _memo->setFixedHeight(_memo->fontMetrics().lineSpacing() * 3 + 18);
    _memo->installEventFilter(this);
    connect(_memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!_fillingTexts && !_memo->isReadOnly()) _screen.send(UpdateMemo{_memo->toPlainText()});
    });
    form->addWidget(new DesktopLabeledField(tr3(QStringLiteral("메모"), QStringLiteral("メモ"), QStringLiteral("Memo")), _memo, fields));

    // Photo memos: the section is made once the form knows the expense.
    auto* photos = new QWidget(fields);
    _photoSlot = new QVBoxLayout(photos);
    _photoSlot->setContentsMargins(0, 0, 0, 0);
    form->addWidget(new DesktopLabeledField(tr3(QStringLiteral("사진 메모"), QStringLiteral("写真メモ"), QStringLiteral("Photo memos")), photos, fields));

    _fixed = new QCheckBox(tr3(QStringLiteral("고정지출"), QStringLiteral("固定支出"), QStringLiteral("Fixed expense")), fields);
    _fixed->setObjectName(QStringLiteral("desktop_expense_fixed_checkbox"));
    connect(_fixed, &QCheckBox::clicked, this, [this](bool checked) {
        _screen.send(ToggleRegisterAsFixedExpense{checked});
        if (_screen.mode() == DesktopEntryMode::detail) _screen.markStartedEditing();
    });
    _fixedSubtitle = subtitle(fields);
    form->addWidget(_fixed);
    form->addWidget(_fixedSubtitle);
    _exclude = new QCheckBox(tr3(QStringLiteral("지출제외"), QStringLiteral("支出除外"), QStringLiteral("Exclude from total")), fields);
    _exclude->setObjectName(QStringLiteral("desktop_expense_exclude_checkbox"));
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
    itemInputs.onItemsChanged = [this](QList<PurchaseItem> items) { handlePurchaseItemsChanged(items); };
    itemInputs.onInteraction = [this] { _screen.markStartedEditing(); };
    itemInputs.isDesktop = true;
    _items = new PurchaseItemEditor(std::move(itemInputs), _itemsCard);
    itemsLayout->addWidget(_items);
    _column->addWidget(_itemsCard);

    _bottom = new QVBoxLayout;
    _column->addLayout(_bottom);
    _errorBox = new QFrame(column);
    _errorBox->setObjectName(QStringLiteral("desktop_expense_error_box"));
    _errorBox->setStyleSheet(QStringLiteral("QFrame#desktop_expense_error_box { background: #FEE2E2; border-radius: 10px; }"));
    auto* errorRow = new QHBoxLayout(_errorBox);
    auto* errorIcon = new QLabel(IconFont::glyph(QStringLiteral("error_outline")), _errorBox);
    errorIcon->setFont(IconFont::font(18));
    errorIcon->setStyleSheet(QStringLiteral("color: #B91C1C;"));
    _errorText = new QLabel(_errorBox);
    _errorText->setObjectName(QStringLiteral("desktop_expense_error_text"));
    _errorText->setTextFormat(Qt::PlainText);
    _errorText->setWordWrap(true);
    _errorText->setStyleSheet(QStringLiteral("color: #B91C1C;"));
    errorRow->addWidget(errorIcon);
    errorRow->addWidget(_errorText, 1);
    _column->addWidget(_errorBox);
    _column->addStretch(1);

    // Date, time, payment method, category, amount, store, memo.
    setTabOrder(_dateButton, _timeButton);
    setTabOrder(_timeButton, _paymentMethod);
    setTabOrder(_paymentMethod, _category);
    setTabOrder(_category, _amount);
    setTabOrder(_amount, _store);
    setTabOrder(_store, _memo);

    const PaymentMethodScopeKey scope = paymentMethodScopeFor(_screen.ledger());
    const AsyncValue<PaymentMethodResolver> resolver = _container.read(paymentMethodResolverProvider(scope));
    if (resolver.hasValue()) _resolver = *resolver;
    _container.listen(paymentMethodResolverProvider(scope), this, [this](const AsyncValue<PaymentMethodResolver>& value) {
        if (!value.hasValue()) return;
        _resolver = *value;
        if (const ExpenseEntryReady* form = ready()) render(*form);
    });
}

const ExpenseEntryReady* DesktopExpenseFormPanel::ready() const { return std::get_if<ExpenseEntryReady>(&_screen.state()); }

QString DesktopExpenseFormPanel::storePlaceholder(const ExpenseEntryReady& form) {
    if (form.categoryId.isEmpty() || form.categories.isEmpty())
        return tr3(QStringLiteral("입력 (선택)"), QStringLiteral("入力（任意）"), QStringLiteral("Enter (optional)"));
    if (const std::optional<Category> chosen = form.selectedCategory()) return chosen->name;
    return form.categories.first().name;
}

QString DesktopExpenseFormPanel::fixedExpenseSubtitle(int day) {
    const QString n = QString::number(day);
    return tr3(QStringLiteral("매달 ") + n + QStringLiteral("일 지출이 등록됩니다"), QStringLiteral("毎月") + n + QStringLiteral("日に支出が登録されます"),
               QStringLiteral("Registered on the ") + n + QStringLiteral("th of every month"));
}

void DesktopExpenseFormPanel::render(const ExpenseEntryReady& form) {
    const bool readOnly = _screen.isReadOnly();
    renderSections(form);
    _dateButton->setLabel(desktopEntryDateLabel(form.date, Clock::current().now().date()));
    _timeButton->setLabel(desktopEntryTimeLabel(form.date));
    renderPaymentMethod(form, readOnly);
    renderCategories(form, readOnly);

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
    const bool fixedShown = personal && (opened || (!arguments.parsedData && !arguments.imagePath && !arguments.fromSharedImage));
    _fixed->setVisible(fixedShown);
    _fixed->setChecked(form.registerAsFixedExpense);
    _fixedSubtitle->setVisible(fixedShown && form.registerAsFixedExpense && !form.originalIsFixedExpense);
    _fixedSubtitle->setText(fixedExpenseSubtitle(form.date.date().day()));
    _exclude->setChecked(form.isExcludedFromBudget);
    _excludeSubtitle->setVisible(form.isExcludedFromBudget);

    _items->setItems(form.items, double(form.amount));
    _errorBox->setVisible(form.errorMessage.has_value());
    _errorText->setText(form.errorMessage.value_or(QString()));
}

void DesktopExpenseFormPanel::renderSections(const ExpenseEntryReady& form) {
    if (form.originalExpense && !_imageSection) {
        _imageSection = new ExpenseImageSection(_container, *form.originalExpense, [this] { _screen.send(ReceiptImageRemoved{}); },
                                                std::nullopt, {}, this);
        _top->addWidget(_imageSection);
    } else if (form.originalExpense && _imageSection) {
        _imageSection->setExpense(*form.originalExpense);
    }
    if (!_photos) {
        ExpenseAttachmentSection::Inputs inputs;
        inputs.ledger = _screen.ledger();
        if (form.originalExpense) {
            inputs.expense = form.originalExpense;
            inputs.ledger = LedgerRef::personal();
            inputs.expenseCloudId = form.originalExpense->cloudId;
        } else if (!form.editingExpenseId) {
            inputs.draftFileNames = _screen.draftMemoPhotos().names();
            inputs.onDraftsChanged = [this](QStringList names) { _screen.replaceDraftMemoPhotos(std::move(names)); };
        }
        if (form.originalExpense || !form.editingExpenseId) {
            _photos = new ExpenseAttachmentSection(_container, inputs, this);
            _photoSlot->addWidget(_photos);
        }
    }
    const bool showOriginalText = form.originalExpense && form.originalExpense->imagePath.value_or(QString()).isEmpty() &&
                                  !form.originalExpense->originalText.value_or(QString()).isEmpty();
    if (showOriginalText && !_originalText) {
        _originalText = new ExpenseOriginalTextSection(*form.originalExpense->originalText, this);
        _bottom->addWidget(_originalText);
    }
    if (_originalText) _originalText->setVisible(showOriginalText);
}

void DesktopExpenseFormPanel::renderCategories(const ExpenseEntryReady& form, bool readOnly) {
    QStringList ids;
    for (const Category& category : form.categories) ids << category.id + QLatin1Char('|') + category.name + QLatin1Char('|') + category.emoji;
    static const char* kKeyProperty = "categoryKeys";
    if (_category->property(kKeyProperty).toStringList() != ids) {
        _category->clear();
        _categoryIds.clear();
        const QColor ink = AppColors::of(this).textPrimary;
        for (const Category& category : form.categories) {
            const CategoryIconData& icon = CategoryIcons::resolve(category.emoji);
            _category->addItem(IconFont::icon(icon.iconName, icon.color.isValid() ? icon.color : ink, 18), category.name);
            _categoryIds << category.id;
        }
        _category->setProperty(kKeyProperty, ids);
    }
    // A category not among the options shows the hint.
    _category->setCurrentIndex(int(_categoryIds.indexOf(form.categoryId)));
    _category->setProperty("readOnlyLook", readOnly);
}

void DesktopExpenseFormPanel::renderPaymentMethod(const ExpenseEntryReady& form, bool readOnly) {
    const std::optional<QString> current = form.paymentMethodId.isEmpty() ? std::nullopt : std::optional<QString>(form.paymentMethodId);
    const LedgerRef& ledger = _screen.ledger();
    const bool blankGroup = ledger.sharedGroupId && ledger.sharedGroupId->trimmed().isEmpty();
    const bool shown = !blankGroup && _resolver && _resolver->shouldShowFieldFor(current);
    _paymentRow->setVisible(shown);
    if (!shown) return;
    const PaymentMethodEntity* method = _resolver->byId(current);
    if (method) {
        _paymentMethod->setIconName(paymentMethodTypeIconName(method->type));
        _paymentMethod->setLabel(paymentMethodBadgeText(*_resolver, current).value_or(method->name));
    } else {
        _paymentMethod->setIconName(QString());
        _paymentMethod->setLabel(tr3(QStringLiteral("없음"), QStringLiteral("なし"), QStringLiteral("None")));
    }
    _paymentMethod->setMuted(method == nullptr);
    _paymentMethod->setEnabled(!readOnly);
}

void DesktopExpenseFormPanel::fillTexts(const QString& store, const QString& memo, const QString& amount) {
    _fillingTexts = true;
    _store->setText(store);
    _memo->setPlainText(memo);
    _amount->setText(amount);
    _fillingTexts = false;
}

void DesktopExpenseFormPanel::focusAmount() {
    QPointer<QLineEdit> field(_amount);
    QMetaObject::invokeMethod(
        this, [field] { if (field) field->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

bool DesktopExpenseFormPanel::hideItemFormIfOpen() {
    if (!_items->isFormOpen()) return false;
    _items->hideForm();
    return true;
}

void DesktopExpenseFormPanel::startEditingWithFocus(QWidget* field) {
    if (!_screen.isReadOnly()) return;
    _screen.markStartedEditing();
    if (!field) return;
    QPointer<QWidget> target(field);
    QMetaObject::invokeMethod(
        this, [target] { if (target) target->setFocus(Qt::MouseFocusReason); }, Qt::QueuedConnection);
}

bool DesktopExpenseFormPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && _screen.isReadOnly()) {
        if (watched == _category) {
            // The first click only switches to editing.
            startEditingWithFocus(nullptr);
            return true;
        }
        if (watched == _amount || watched == _store || watched == _memo) startEditingWithFocus(static_cast<QWidget*>(watched));
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> DesktopExpenseFormPanel::showDatePicker() {
    startEditingWithFocus(nullptr);
    const ExpenseEntryReady* form = ready();
    if (!form) co_return;
    const QDateTime current = form->date;
    QPointer<DesktopExpenseFormPanel> self(this);
    const QDate today = Clock::current().now().date();
    const QDate first = minExpenseDate().date();
    const QDate last = lastEntryDate(today);
    const QDate selected = current.date();
    const std::optional<QDate> picked = co_await pickEntryDate(this, selected, first, last);
    if (!self || !picked) co_return;
    _screen.send(SelectDate{withPickedDay(current, *picked)});
}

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
    if (!form || !_resolver || _screen.isReadOnly()) co_return;
    const std::optional<QString> current = form->paymentMethodId.isEmpty() ? std::nullopt : std::optional<QString>(form->paymentMethodId);
    QPointer<DesktopExpenseFormPanel> self(this);
    const PaymentMethodResolver resolver = *_resolver;
    QCoro::Task<std::optional<PaymentMethodPickResult>> picking = PaymentMethodPicker::pick(this, current, resolver);
    const std::optional<PaymentMethodPickResult> picked = co_await std::move(picking);
    if (!self || !picked) co_return;
    if (_screen.mode() == DesktopEntryMode::detail) _screen.markStartedEditing();
    _screen.send(SelectPaymentMethod{picked->paymentMethodId});
}

void DesktopExpenseFormPanel::handlePurchaseItemsChanged(const QList<PurchaseItem>& items) {
    const ExpenseEntryReady* before = ready();
    const qint64 amountBefore = before ? before->amount : 0;
    _screen.send(EditPurchaseItems{items});
    const ExpenseEntryReady* after = ready();
    if (before && after && after->amount != amountBefore) {
        _fillingTexts = true;
        _amount->setText(QString::number(after->amount));
        _fillingTexts = false;
    }
}

void DesktopExpenseFormPanel::applyParsedData(const ParsedExpenseData& data, const std::optional<QDateTime>& capturedAt) {
    const ExpenseEntryReady* form = ready();
    if (!form) return;
    const QList<Category> categories = form->categories;
    if (data.amount > 0) {
        const qint64 amount = qint64(data.amount);
        _screen.send(UpdateAmount{amount});
        _fillingTexts = true;
        _amount->setText(QString::number(amount));
        _fillingTexts = false;
    }
    if (!data.store.isEmpty()) {
        _fillingTexts = true;
        _store->setText(data.store);
        _fillingTexts = false;
        _screen.send(UpdateStore{data.store});
    }
    std::optional<QString> foundId;
    for (const Category& category : categories) {
        if (category.name == data.category) {
            foundId = category.id;
            break;
        }
    }
    if (foundId) {
        _screen.send(SelectCategory{*foundId});
    } else if (!categories.isEmpty()) {
        const QString other = tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"));
        QString fallback = categories.first().id;
        for (const Category& category : categories) {
            if (category.name == other) {
                fallback = category.id;
                break;
            }
        }
        _screen.send(SelectCategory{fallback});
    }
    if (!data.date.isEmpty() || data.time) {
        const QDateTime base = capturedAt.value_or(Clock::current().now());
        _screen.send(SelectDate{QDateTime::fromMSecsSinceEpoch(resolveQueueExpenseTimestamp(base, data.date, data.time))});
    }
    if (data.purchaseItems && !data.purchaseItems->isEmpty()) _screen.send(SetPurchaseItems{*data.purchaseItems});
    if (data.paymentMethodId && !data.paymentMethodId->isEmpty()) _screen.send(SelectPaymentMethod{*data.paymentMethodId});
    _screen.send(SetInputSource{ExpenseInputSource::scan, foundId});
    if (data.isExcludedFromBudget) _screen.send(ToggleExcludedFromBudget{true});
    if (data.memo && !data.memo->isEmpty()) {
        _fillingTexts = true;
        _memo->setPlainText(*data.memo);
        _fillingTexts = false;
        _screen.send(UpdateMemo{*data.memo});
    }
}

}  // namespace quillet
