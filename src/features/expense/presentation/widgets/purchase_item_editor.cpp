/*
 * Edits the purchase items of an expense: a header with a count badge, an add or edit form, the
 * rows, and a total or a mismatch warning. The list belongs to the owner: edits are made on a copy
 * and handed out through onItemsChanged, and _items changes only when setItems() brings a list
 * back. The form's state lives in _formOpen, _editedIndex, _unitPrice and _quantity. Code that
 * changes it calls render() to redraw the fixed widgets, and also rebuildRows() when the tiles or
 * the highlighted row may differ.
 */
#include "features/expense/presentation/widgets/purchase_item_editor.h"

#include "base/fire_and_forget.h"
#include "core/rounding.h"
#include "features/expense/presentation/widgets/purchase_item_tile.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QString kTag = QStringLiteral("PurchaseItemEditor");
// The name field gets focus this long after the form is opened or cleared, so the form has been
// made visible by then.
constexpr int kFocusDelayMs = 100;
// Delay of the second scroll attempt in reveal(), for layouts that are still moving when the first
// one runs.
constexpr int kRevealRetryMs = 400;

QToolButton* iconButton(const QString& icon, const QColor& colour, const QString& tooltip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(IconFont::icon(icon, colour, 20));
    button->setToolTip(tooltip);
    return button;
}

}  // namespace

// Builds every widget once; afterwards they are only shown, hidden or restyled. The text signals
// are connected to render() while later widgets do not exist yet, so no text may be put into _name
// or _priceField before the end of the constructor.
PurchaseItemEditor::PurchaseItemEditor(Inputs inputs, QWidget* parent) : QWidget(parent), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("purchase_item_editor"));
    const AppColors& colours = AppColors::of(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    _title = new QLabel(tr3(QStringLiteral("구매 항목"), QStringLiteral("購入品目"), QStringLiteral("Purchase Items")), this);
    _title->setObjectName(QStringLiteral("purchase_items_title"));
    _badge = new QLabel(this);
    _badge->setObjectName(QStringLiteral("purchase_items_badge"));
    _add = iconButton(QStringLiteral("add"), AppColors::primary, tr3(QStringLiteral("항목 추가"), QStringLiteral("品目追加"), QStringLiteral("Add item")),
                      this);
    _add->setObjectName(QStringLiteral("purchase_item_add_button"));
    connect(_add, &QToolButton::clicked, this, &PurchaseItemEditor::showAddForm);
    header->addWidget(_title);
    header->addWidget(_badge);
    header->addStretch(1);
    header->addWidget(_add);
    layout->addLayout(header);

    _form = new QFrame(this);
    _form->setObjectName(QStringLiteral("purchase_item_form"));
    _form->setStyleSheet(QStringLiteral("QFrame#purchase_item_form { border: 1px solid %1; border-radius: 12px; }").arg(colours.border.name()));
    auto* form = new QVBoxLayout(_form);
    auto* formHeader = new QHBoxLayout;
    _formIcon = new QLabel(_form);
    _formIcon->setFont(IconFont::font(18));
    _formTitle = new QLabel(_form);
    _formDelete = iconButton(QStringLiteral("delete_outline"), AppColors::danger,
                             tr3(QStringLiteral("항목 삭제"), QStringLiteral("品目削除"), QStringLiteral("Delete item")), _form);
    _formDelete->setObjectName(QStringLiteral("purchase_item_form_delete"));
    connect(_formDelete, &QToolButton::clicked, this, &PurchaseItemEditor::deleteEditingItem);
    auto* formClose = iconButton(QStringLiteral("close"), colours.textSecondary, QString(), _form);
    formClose->setObjectName(QStringLiteral("purchase_item_form_close"));
    connect(formClose, &QToolButton::clicked, this, &PurchaseItemEditor::hideForm);
    formHeader->addWidget(_formIcon);
    formHeader->addWidget(_formTitle);
    formHeader->addStretch(1);
    formHeader->addWidget(_formDelete);
    formHeader->addWidget(formClose);
    form->addLayout(formHeader);
    _name = new QLineEdit(_form);
    _name->setObjectName(QStringLiteral("purchase_item_name_field"));
    _name->setPlaceholderText(tr3(QStringLiteral("상품명"), QStringLiteral("商品名"), QStringLiteral("Product name")));
    // The filter lets eventFilter() see focus entering and leaving the field without subclassing
    // QLineEdit.
    _name->installEventFilter(this);
    connect(_name, &QLineEdit::returnPressed, this, &PurchaseItemEditor::onNameSubmitted);
    // Each keystroke redraws, which keeps the complete button's enabled state in step with
    // canComplete().
    connect(_name, &QLineEdit::textChanged, this, &PurchaseItemEditor::render);
    form->addWidget(_name);
    auto* priceRow = new QHBoxLayout;
    priceRow->addWidget(new QLabel(tr3(QStringLiteral("단가"), QStringLiteral("単価"), QStringLiteral("Unit price")), _form));
    _priceField = new QLineEdit(_form);
    _priceField->setObjectName(QStringLiteral("purchase_item_price_field"));
    _priceField->setAlignment(Qt::AlignRight);
    _priceField->setPlaceholderText(QStringLiteral("0"));
    _priceField->installEventFilter(this);
    connect(_priceField, &QLineEdit::textChanged, this, &PurchaseItemEditor::render);
    connect(_priceField, &QLineEdit::returnPressed, this, &PurchaseItemEditor::completeItem);
    _priceDisplay = new QPushButton(_form);
    _priceDisplay->setObjectName(QStringLiteral("purchase_item_price_display"));
    _priceDisplay->setFlat(true);
    // A tap on the price goes on to price entry only once there is a name; otherwise it sends the
    // user back to the name field.
    connect(_priceDisplay, &QPushButton::clicked, this, [this] {
        if (!_name->text().trimmed().isEmpty()) onNameSubmitted();
        else _name->setFocus();
    });
    priceRow->addWidget(_priceField, 1);
    priceRow->addWidget(_priceDisplay, 1);
    _minus = iconButton(QStringLiteral("remove"), colours.textPrimary, QString(), _form);
    _minus->setObjectName(QStringLiteral("purchase_item_quantity_minus"));
    connect(_minus, &QToolButton::clicked, this, [this] { stepQuantity(-1); });
    _quantityLabel = new QLabel(_form);
    _quantityLabel->setObjectName(QStringLiteral("purchase_item_quantity"));
    _quantityLabel->setAlignment(Qt::AlignCenter);
    _quantityLabel->setMinimumWidth(28);
    _plus = iconButton(QStringLiteral("add"), colours.textPrimary, QString(), _form);
    _plus->setObjectName(QStringLiteral("purchase_item_quantity_plus"));
    connect(_plus, &QToolButton::clicked, this, [this] { stepQuantity(1); });
    priceRow->addWidget(_minus);
    priceRow->addWidget(_quantityLabel);
    priceRow->addWidget(_plus);
    form->addLayout(priceRow);
    _complete = new QPushButton(_form);
    _complete->setObjectName(QStringLiteral("purchase_item_complete_button"));
    connect(_complete, &QPushButton::clicked, this, &PurchaseItemEditor::completeItem);
    form->addWidget(_complete);
    layout->addWidget(_form);

    _list = new QFrame(this);
    _list->setObjectName(QStringLiteral("purchase_item_list"));
    _rows = new QVBoxLayout(_list);
    _rows->setContentsMargins(1, 1, 1, 1);
    _rows->setSpacing(0);
    layout->addWidget(_list);
    _total = new QLabel(this);
    _total->setObjectName(QStringLiteral("purchase_items_total"));
    _total->setAlignment(Qt::AlignRight);
    layout->addWidget(_total);
    _warning = new QFrame(this);
    _warning->setObjectName(QStringLiteral("purchase_items_mismatch"));
    _warning->setStyleSheet(QStringLiteral("QFrame#purchase_items_mismatch { background: %1; border-radius: 8px; }")
                                .arg(cssColour(QColor(0xEF, 0x44, 0x44, 24))));
    auto* warning = new QHBoxLayout(_warning);
    auto* warningIcon = new QLabel(IconFont::glyph(QStringLiteral("warning_amber")), _warning);
    warningIcon->setFont(IconFont::font(18));
    warningIcon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::danger.name()));
    _warningText = new QLabel(_warning);
    _warningText->setWordWrap(true);
    warning->addWidget(warningIcon);
    warning->addWidget(_warningText, 1);
    layout->addWidget(_warning);

    // _inputs already holds this pointer, but its signal is not connected until this call.
    setUnitPriceValue(_inputs.unitPriceValue);
    clearForm();
    render();
}

// Takes the owner's list and the expense amount to compare it with. When only the amount changes,
// the tiles are kept and render() alone updates the total and the warning.
void PurchaseItemEditor::setItems(QList<PurchaseItem> items, double expenseAmount) {
    // Must be compared before the move below replaces the old list.
    const bool rowsChanged = items != _items;
    _items = std::move(items);
    _expenseAmount = expenseAmount;
    if (rowsChanged) rebuildRows();
    render();
}

// Swaps the source of the owner's price. Null is allowed and leaves the editor without a source,
// with _unitPrice as it was.
void PurchaseItemEditor::setUnitPriceValue(UnitPriceValue* value) {
    // Drops the old connection first, so a former source can no longer overwrite _unitPrice and
    // setting the same source twice does not connect it twice.
    if (_inputs.unitPriceValue) disconnect(_inputs.unitPriceValue, nullptr, this, nullptr);
    _inputs.unitPriceValue = value;
    if (!value) return;
    connect(value, &UnitPriceValue::changed, this, [this](qint64 price) {
        _unitPrice = price;
        render();
    });
}

// The price comes from one of two places: _unitPrice when the owner supplies the keypad, or the
// text of the editor's own field. Callers should use this method and not read either one directly.
qint64 PurchaseItemEditor::enteredPrice() const {
    if (usesOwnerKeypad()) return _unitPrice;
    return purchase_items::unitPriceFromText(_priceField->text());
}

// A name of spaces only does not count: "  " with a price of 500 gives false, and so does "Milk"
// with a price of 0.
bool PurchaseItemEditor::canComplete() const { return !_name->text().trimmed().isEmpty() && enteredPrice() > 0; }

// Gives null for an index outside the current rows, negative ones included.
PurchaseItemTile* PurchaseItemEditor::tileAt(int index) const {
    return index >= 0 && index < _tiles.size() ? _tiles[index] : nullptr;
}

// ---- the form ----

void PurchaseItemEditor::clearForm() {
    // Reset before the name is cleared, because clearing a non-empty field emits textChanged and
    // runs render() at once. _formOpen is left alone, so the form can be emptied and stay open.
    // Callers still need to render, as fields that were already empty emit nothing.
    _editedIndex.reset();
    _name->clear();
    _unitPrice = 0;
    _quantity = purchase_items::kMinQuantity;
    _priceField->clear();
}

void PurchaseItemEditor::showAddForm() {
    if (_inputs.onInteraction) _inputs.onInteraction();
    _formOpen = true;
    clearForm();
    // The tiles are rebuilt because a row that was being edited must lose its highlight.
    rebuildRows();
    render();
    focusNameLater();
}

// Loads an existing item into the form. An index outside the list is ignored before the owner is
// told of any interaction.
void PurchaseItemEditor::showEditForm(int index) {
    if (index < 0 || index >= _items.size()) return;
    if (_inputs.onInteraction) _inputs.onInteraction();
    const PurchaseItem& item = _items[index];
    _formOpen = true;
    _editedIndex = index;
    _name->setText(item.name);
    // The item stores its unit price as a double while the form works in whole numbers. Both
    // _unitPrice and the text field are filled, so either way of entering the price starts from
    // the same value.
    _unitPrice = roundHalfAwayFromZero(item.unitPrice);
    _quantity = item.quantity;
    _priceField->setText(QString::number(_unitPrice));
    rebuildRows();
    render();
    focusNameLater();
}

void PurchaseItemEditor::focusNameLater() {
    QPointer<PurchaseItemEditor> self(this);
    singleShot(kFocusDelayMs, this, [self] {
        // The form may have been closed during the delay, and a hidden field should not be given
        // focus.
        if (self && self->_formOpen) self->_name->setFocus();
    });
}

void PurchaseItemEditor::hideForm() {
    // Closing a closed form does nothing, so onFormHidden is called once for each time the form
    // closes.
    if (!_formOpen) return;
    // Cleared first, so delayed focus and scroll attempts that are still waiting find the form
    // closed and do nothing.
    _formOpen = false;
    clearForm();
    _name->clearFocus();
    _priceField->clearFocus();
    rebuildRows();
    render();
    if (_inputs.onFormHidden) _inputs.onFormHidden();
}

// Moves on from the name to the price. With the editor's own field this is a focus change;
// otherwise the owner is asked to open its keypad and receives the edited index, which is empty
// for a new item.
void PurchaseItemEditor::onNameSubmitted() {
    if (_name->text().trimmed().isEmpty()) return;
    if (!usesOwnerKeypad()) {
        _priceField->setFocus();
        return;
    }
    _inputs.onUnitPriceTap(_editedIndex);
    reveal(_form, true);
}

// Turns the form into an item, replacing the edited row or appending a new one. The form stays
// open and empty afterwards, so several items can be entered in a row; after an edit it is
// therefore back in add mode.
void PurchaseItemEditor::completeItem() {
    const QString name = _name->text().trimmed();
    if (name.isEmpty()) return;
    const qint64 price = enteredPrice();
    // Checked here as well as in canComplete(), because Return in the price field and
    // confirmUnitPrice() reach this method without passing through the button's enabled state.
    if (price <= 0) return;
    // The last value is the line total: a price of 1200 with quantity 3 stores 1200 and 3600.
    PurchaseItem item{name, _quantity, double(price), double(price * _quantity)};
    QList<PurchaseItem> changed = _items;
    // An edited index that no longer fits the list falls through to appending, so the entered item
    // is not lost.
    if (_editedIndex && *_editedIndex >= 0 && *_editedIndex < changed.size()) changed[*_editedIndex] = item;
    else changed.append(item);
    // Only after the item has been built and placed, since this resets the quantity, the price and
    // the edited index used above.
    clearForm();
    if (_inputs.onItemsChanged) _inputs.onItemsChanged(changed);
    // Needed even if the owner has already called setItems(): that skips the rebuild when the list
    // is equal, as after an edit that changed nothing, and the old highlight would remain.
    rebuildRows();
    render();
    focusNameLater();
}

void PurchaseItemEditor::confirmUnitPrice() {
    // Reads the source directly, so the item gets its present value even if no change signal has
    // delivered it to _unitPrice.
    if (_inputs.unitPriceValue) _unitPrice = _inputs.unitPriceValue->value();
    completeItem();
}

// Removes a row and keeps the form consistent with it. An open form either closes or carries on
// with the index that editedIndexAfterDelete() returns for the shortened list.
void PurchaseItemEditor::deleteItem(int index) {
    if (index < 0 || index >= _items.size()) return;
    if (_inputs.onInteraction) _inputs.onInteraction();
    QList<PurchaseItem> changed = _items;
    changed.removeAt(index);
    // Worked out from the edited index as it stood before the owner hears of the change.
    const purchase_items::EditedAfterDelete after = purchase_items::editedIndexAfterDelete(_editedIndex, index);
    if (_inputs.onItemsChanged) _inputs.onItemsChanged(changed);
    if (after.closeForm) {
        hideForm();
        return;
    }
    _editedIndex = after.editedIndex;
    // A setItems() call made during onItemsChanged drew the highlight from the old edited index,
    // so the rows are built again with the new one.
    rebuildRows();
    render();
}

void PurchaseItemEditor::deleteEditingItem() {
    if (!_editedIndex) return;
    // Copied because closing the form empties _editedIndex.
    const int index = *_editedIndex;
    // Closing first: the row then goes without a question.
    const Inputs inputs = _inputs;
    _editedIndex.reset();
    hideForm();
    // Checked after hideForm(), whose onFormHidden callback may have led the owner to set another
    // list.
    if (index < 0 || index >= _items.size()) return;
    QList<PurchaseItem> changed = _items;
    changed.removeAt(index);
    if (inputs.onItemsChanged) inputs.onItemsChanged(changed);
}

// Steps that would leave the range from kMinQuantity to kMaxQuantity are ignored, matching the
// buttons that render() disables at the ends.
void PurchaseItemEditor::stepQuantity(int delta) {
    if (delta < 0 && _quantity <= purchase_items::kMinQuantity) return;
    if (delta > 0 && _quantity >= purchase_items::kMaxQuantity) return;
    _quantity += delta;
    render();
}

void PurchaseItemEditor::revealUnitPriceDisplay() { reveal(_priceDisplay, false); }

// Scrolls the nearest enclosing scroll area until the anchor is visible; without such an ancestor
// nothing happens. The attempt is queued, so pending changes can settle first, and is optionally
// repeated after kRevealRetryMs.
void PurchaseItemEditor::reveal(QWidget* anchor, bool retry) {
    QPointer<PurchaseItemEditor> self(this);
    QPointer<QWidget> target(anchor);
    auto attempt = [self, target] {
        // The attempt runs later, when the editor or the anchor may be gone or the form closed.
        if (!self || !target || !self->_formOpen) return;
        for (QWidget* w = self->parentWidget(); w; w = w->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                scroll->ensureWidgetVisible(target);
                return;
            }
        }
    };
    QMetaObject::invokeMethod(this, attempt, Qt::QueuedConnection);
    if (retry) singleShot(kRevealRetryMs, this, attempt);
}

// Reports the name field's focus, both gained and lost, to the owner, and scrolls the form into
// view when either field gains it. The event is only observed and still reaches the field.
bool PurchaseItemEditor::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == _name || watched == _priceField) && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        if (watched == _name && _inputs.onNameFocusChanged) _inputs.onNameFocusChanged(focused);
        if (focused) reveal(_form, true);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- drawing ----

void PurchaseItemEditor::rebuildRows() {
    // Deferred deletion matters here: a click on a tile leads through showEditForm() back to this
    // method, so the tile may still be running its own callback.
    for (PurchaseItemTile* tile : std::as_const(_tiles)) tile->deleteLater();
    _tiles.clear();
    for (int index = 0; index < _items.size(); ++index) {
        const PurchaseItem item = _items[index];
        // The third argument marks the row being edited. An empty _editedIndex equals no index, so
        // in add mode no row is marked.
        auto* tile = new PurchaseItemTile(
            item, index, _formOpen && _editedIndex == index, _inputs.isDesktop, [this, index] { showEditForm(index); },
            [this, index, name = item.name] {
                QPointer<PurchaseItemEditor> self(this);
                // The coroutine takes its values as parameters, which are copied into its frame.
                // Captures would live in the temporary lambda and be gone when it resumes after
                // the dialog.
                fireAndForget(
                    [](QPointer<PurchaseItemEditor> self, int index, QString name) -> QCoro::Task<> {
                        const QString title = tr3(QStringLiteral("항목 삭제"), QStringLiteral("品目削除"), QStringLiteral("Delete item"));
                        const QString message =
                            tr3(name + QStringLiteral("을(를) 목록에서 뺄까요?\n저장을 누르면 반영돼요."),
                                name + QStringLiteral("をリストから外しますか？\n保存を押すと反映されます。"),
                                QStringLiteral("Remove ") + name + QStringLiteral(" from the list?\nThe change is applied when you save."));
                        QWidget* context = self;
                        QCoro::Task<std::optional<bool>> asking = DeleteConfirmDialog::show(context, title, message);
                        const std::optional<bool> answer = co_await std::move(asking);
                        // The editor may have been destroyed while the dialog was open. A dialog
                        // closed without an answer counts as no.
                        if (self && answer.value_or(false)) self->deleteItem(index);
                    }(self, index, name),
                    kTag);
            },
            _list);
        _rows->addWidget(tile);
        _tiles.append(tile);
    }
}

// Brings the fixed widgets in line with the current state and can be called at any time after
// construction. It writes to neither input field, since their textChanged signals lead back here.
// The tiles are left to rebuildRows().
void PurchaseItemEditor::render() {
    const bool mismatch = purchase_items::hasAmountMismatch(_items, _expenseAmount);
    const AppColors& colours = AppColors::of(this);
    const QColor tint = mismatch ? AppColors::danger : AppColors::primary;
    _title->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg((mismatch ? AppColors::danger : colours.textSecondary).name()));
    _badge->setVisible(!_items.isEmpty());
    // Korean and Japanese add a counter word and English does not: three items read "3개", "3件" or
    // "3".
    _badge->setText(QString::number(_items.size()) + tr3(QStringLiteral("개"), QStringLiteral("件"), QString()));
    _badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 1px 8px;")
                              .arg(cssColour(QColor(tint.red(), tint.green(), tint.blue(), 40)), tint.name()));

    _form->setVisible(_formOpen);
    const bool editing = _editedIndex.has_value();
    _formIcon->setText(IconFont::glyph(editing ? QStringLiteral("edit") : QStringLiteral("add_shopping_cart")));
    _formTitle->setText(editing ? tr3(QStringLiteral("항목 수정"), QStringLiteral("品目編集"), QStringLiteral("Edit item"))
                                : tr3(QStringLiteral("항목 추가"), QStringLiteral("品目追加"), QStringLiteral("Add item")));
    _formDelete->setVisible(editing);
    // Exactly one of the two price widgets is visible, depending on who supplies the keypad.
    _priceField->setVisible(!usesOwnerKeypad());
    _priceDisplay->setVisible(usesOwnerKeypad());
    // A price not yet entered shows as a hint-coloured 0, like the placeholder of the text field.
    _priceDisplay->setText(_unitPrice < 1 ? QStringLiteral("0") : purchase_items::formatAmount(double(_unitPrice)));
    _priceDisplay->setStyleSheet(_unitPrice < 1 ? QStringLiteral("color: %1; text-align: right;").arg(colours.textHint.name())
                                                : QStringLiteral("text-align: right;"));
    _quantityLabel->setText(QString::number(_quantity));
    _minus->setEnabled(_quantity > purchase_items::kMinQuantity);
    _plus->setEnabled(_quantity < purchase_items::kMaxQuantity);
    _complete->setText(editing ? tr3(QStringLiteral("수정"), QStringLiteral("編集"), QStringLiteral("Edit"))
                               : tr3(QStringLiteral("추가"), QStringLiteral("追加"), QStringLiteral("Add")));
    _complete->setEnabled(canComplete());

    _list->setVisible(!_items.isEmpty());
    _list->setStyleSheet(QStringLiteral("QFrame#purchase_item_list { border: %1px solid %2; border-radius: 10px; }")
                             .arg(mismatch ? 2 : 1)
                             .arg((mismatch ? AppColors::danger : colours.border).name()));
    const QString total = purchase_items::formatAmount(purchase_items::itemsTotal(_items));
    const QString amount = purchase_items::formatAmount(_expenseAmount);
    // The plain total gives way to the warning on a mismatch, as the warning text already contains
    // the total.
    _total->setVisible(!_items.isEmpty() && !mismatch);
    _total->setText(tr3(QStringLiteral("합계: "), QStringLiteral("合計: "), QStringLiteral("Total: ")) + total);
    _warning->setVisible(mismatch);
    _warningText->setText(tr3(QStringLiteral("항목 합계 ") + total + QStringLiteral("과 지출 금액 ") + amount + QStringLiteral("이 일치하지 않습니다."),
                              QStringLiteral("品目合計 ") + total + QStringLiteral(" と支出金額 ") + amount + QStringLiteral(" が一致しません。"),
                              QStringLiteral("Item total ") + total + QStringLiteral(" does not match expense amount ") + amount +
                                  QLatin1Char('.')));
}

}  // namespace quillet
