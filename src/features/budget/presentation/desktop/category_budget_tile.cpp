/*
 * Shows one category with its icon, name, amount field and a slot that holds Done, Delete or
 * nothing, and reports changes through the callbacks in _actions. Focus drives the editing:
 * gaining it sets _isEditing and shows Done, losing it restores the slot and saves.
 * _lastSavedAmount remembers what was last reported or loaded, so the several paths that end an
 * edit send an amount once. New data comes in through setItem, which leaves the text alone while
 * the user is typing. Deleting and picking an emoji wait for a dialog and must check that the tile
 * still exists afterwards.
 */
#include "features/budget/presentation/desktop/category_budget_tile.h"

#include "base/fire_and_forget.h"
#include "features/budget/presentation/desktop/budget_choice_dialog.h"
#include "features/budget/presentation/desktop/emoji_picker_sheet.h"
#include "l10n/app_language.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"
#include "widgets/thousands_separator_field_binding.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

namespace quillet {

namespace {

constexpr int kSlotFadeMs = 160;

// Gives "no budget" a single form: missing, zero and negative amounts become nullopt, so comparing
// with _lastSavedAmount does not see 0 and none as different.
std::optional<qint64> normalized(std::optional<qint64> amount) {
    if (amount && *amount > 0) return amount;
    return std::nullopt;
}

// "1,500,000"; none is "0".
QString groupedAmount(std::optional<qint64> amount) {
    // Matches a digit that has a multiple of three digits after it up to the end. In 1500000 the 1
    // has six after it and the third digit from it has three, which gives 1,500,000. The lookahead
    // consumes nothing, so later digits can still match.
    static const QRegularExpression group(QStringLiteral("(\\d)(?=(\\d{3})+(?!\\d))"));
    QString digits = QString::number(amount.value_or(0));
    return digits.replace(group, QStringLiteral("\\1,"));
}

}  // namespace

// The name is taken by value so that the coroutine owns it while the dialog is open. Closing the
// dialog without an answer gives nullopt, which is not equal to true and so counts as no.
QCoro::Task<bool> confirmCategoryBudgetDelete(QWidget* parent, QString categoryName) {
    BudgetChoiceDialog::Texts texts;
    texts.title = tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete"));
    texts.message = tr3(QStringLiteral("\"") + categoryName +
                            QStringLiteral("\" 카테고리 예산을 삭제할까요?\n홈 화면 카드에서도 사라져요.\n기록된 지출은 그대로 남아요."),
                        QStringLiteral("「") + categoryName +
                            QStringLiteral("」のカテゴリ予算を削除しますか？\nホーム画面のカードからも消えます。\n記録された支出はそのまま残ります。"),
                        QStringLiteral("Delete the \"") + categoryName +
                            QStringLiteral("\" category budget?\nIt will also disappear from the home screen card.\nYour "
                                           "recorded expenses will be kept."));
    texts.noText = tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel"));
    texts.yesText = tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete"));
    texts.destructive = true;
    const std::optional<bool> answer = co_await BudgetChoiceDialog::ask(parent, texts);
    co_return answer == true;
}

// _lastSavedAmount is read from _item because item has been moved from by then, so _item must be
// declared before it in the class.
CategoryBudgetTile::CategoryBudgetTile(CategoryBudgetItem item, QString currencySymbol, Actions actions, QWidget* parent)
    : QWidget(parent), _item(std::move(item)), _actions(std::move(actions)), _lastSavedAmount(normalized(_item.budgetAmount)) {
    setObjectName(QStringLiteral("category_budget_") + _item.categoryId);
    setAttribute(Qt::WA_StyledBackground);
    const AppColors& colours = AppColors::of(parent ? parent : this);
    setStyleSheet(QStringLiteral("#%1 { background: %2; border-bottom: 1px solid %3; }")
                      .arg(objectName(), colours.surface.name(), colours.dividerLight.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 8, 10);
    layout->setSpacing(12);

    _icon = new QToolButton(this);
    _icon->setObjectName(QStringLiteral("category_budget_icon"));
    _icon->setAutoRaise(true);
    _icon->setFixedSize(44, 44);
    // The layout attaches itself to the button, and renderIcon relies on finding it there.
    new QHBoxLayout(_icon);
    _icon->layout()->setContentsMargins(0, 0, 0, 0);
    connect(_icon, &QToolButton::clicked, this, &CategoryBudgetTile::showEmojiPicker);
    layout->addWidget(_icon);
    renderIcon();

    _name = plainLabel(_item.name, QStringLiteral("category_budget_name"), this, 15, QFont::Medium);
    _name->setWordWrap(false);
    layout->addWidget(_name, 1);

    _field = new QLineEdit(this);
    _field->setObjectName(QStringLiteral("category_budget_amount"));
    _field->setFixedWidth(140);
    _field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _field->setFrame(false);
    _field->setInputMethodHints(Qt::ImhDigitsOnly);
    QFont font = _field->font();
    font.setBold(true);
    font.setPixelSize(15);
    _field->setFont(font);
    ThousandsSeparatorFieldBinding::install(_field);
    _field->installEventFilter(this);
    connect(_field, &QLineEdit::returnPressed, this, &CategoryBudgetTile::finishEditing);
    layout->addWidget(_field);
    layout->addWidget(plainLabel(currencySymbol, QStringLiteral("category_budget_currency"), this, 14));
    updateFieldText();

    auto* slotHost = new QWidget(this);
    slotHost->setFixedWidth(52);
    _slot = new QStackedLayout(slotHost);
    auto* done = new QPushButton(tr3(QStringLiteral("완료"), QStringLiteral("完了"), QStringLiteral("Done")), slotHost);
    done->setObjectName(QStringLiteral("budget_done_button"));
    done->setFlat(true);
    done->setFocusPolicy(Qt::NoFocus);  // a click must not move the focus before it finishes
    connect(done, &QPushButton::clicked, this, &CategoryBudgetTile::finishEditing);
    _done = done;
    auto* remove = new QToolButton(slotHost);
    remove->setObjectName(QStringLiteral("budget_delete_button"));
    remove->setIcon(IconFont::icon(QStringLiteral("delete_outline"), colours.textSecondary, 20));
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, &CategoryBudgetTile::deleteBudget);
    _delete = remove;
    _hidden = new QWidget(slotHost);
    _hidden->setObjectName(QStringLiteral("budget_done_button_hidden"));
    _slot->addWidget(_done);
    _slot->addWidget(_delete);
    _slot->addWidget(_hidden);
    // Each slot widget must have this effect, since setOpacity casts to it unchecked.
    for (QWidget* content : {_done, _delete, _hidden}) content->setGraphicsEffect(new QGraphicsOpacityEffect(content));
    layout->addWidget(slotHost);
    _slotFade = new QVariantAnimation(this);
    _slotFade->setObjectName(QStringLiteral("budget_slot_fade"));
    _slotFade->setDuration(kSlotFadeMs);
    _slotFade->setEasingCurve(QEasingCurve::OutCubic);
    _slotFade->setStartValue(0.0);
    _slotFade->setEndValue(1.0);
    // At 0.25 the new content has opacity 0.25 and the old one 0.75.
    connect(_slotFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        setOpacity(_slot->currentWidget(), value.toDouble());
        if (_fadingOut) setOpacity(_fadingOut, 1 - value.toDouble());
    });
    connect(_slotFade, &QVariantAnimation::finished, this, &CategoryBudgetTile::endSlotFade);
    // QStackedLayout makes the first widget added current, which is Done; this call moves the slot
    // to the content that fits the item.
    renderSlot();
}

void CategoryBudgetTile::setOpacity(QWidget* content, double opacity) {
    static_cast<QGraphicsOpacityEffect*>(content->graphicsEffect())->setOpacity(opacity);
}

// The old content stays on screen under the new one while it fades out.
void CategoryBudgetTile::crossFadeSlot(QWidget* previous) {
    endSlotFade();
    _fadingOut = previous;
    _fadingOut->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // Switching the stacked layout has already hidden the old content, so it has to be shown again
    // to fade out.
    _fadingOut->show();
    _slot->currentWidget()->raise();
    setOpacity(_slot->currentWidget(), 0);
    _slotFade->start();
}

// Runs when the fade finishes and also cuts short a running one. QAbstractAnimation emits finished
// only at a natural end, so the stop here does not call back into this method.
void CategoryBudgetTile::endSlotFade() {
    _slotFade->stop();
    setOpacity(_slot->currentWidget(), 1);
    if (!_fadingOut) return;
    _fadingOut->hide();
    _fadingOut->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setOpacity(_fadingOut, 1);
    _fadingOut = nullptr;
}

// The field is a child widget, deleted only after this body has run, so its text can still be
// read.
CategoryBudgetTile::~CategoryBudgetTile() { flush(); }

void CategoryBudgetTile::renderIcon() {
    for (QWidget* old : _icon->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
    auto* icon = new CategoryIcon(_item.emoji, 20, true, 40, 12, _icon);
    // Lets clicks pass through the icon to the button that holds it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    _icon->layout()->addWidget(icon);
    _icon->setProperty("iconName", _item.emoji);
    _icon->setCursor(_item.isDefault ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void CategoryBudgetTile::renderAmountColour() {
    const bool hasBudget = _item.budgetAmount && *_item.budgetAmount > 0;
    _field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; border: none; }")
                              .arg(hasBudget ? AppColors::primary.name() : AppColors::of(this).textHint.name()));
}

// Editing wins over an existing budget, so Delete cannot be hit while typing. Returning when the
// content is unchanged keeps repeated setItem calls from starting a new fade.
void CategoryBudgetTile::renderSlot() {
    QWidget* shown = _hidden;
    if (_isEditing) {
        shown = _done;
    } else if (_item.budgetAmount && *_item.budgetAmount > 0) {
        shown = _delete;
        _delete->setToolTip(tr3(_item.name + QStringLiteral(" 예산 삭제"), _item.name + QStringLiteral("の予算を削除"),
                                QStringLiteral("Delete ") + _item.name + QStringLiteral(" budget")));
    }
    QWidget* previous = _slot->currentWidget();
    if (previous == shown) return;
    _slot->setCurrentWidget(shown);
    if (isVisible()) crossFadeSlot(previous);  // a tile being built shows its slot at once
}

void CategoryBudgetTile::updateFieldText() {
    _field->setText(groupedAmount(_item.budgetAmount));
    renderAmountColour();
}

void CategoryBudgetTile::setItem(CategoryBudgetItem item) {
    // Both comparisons need the old item, so they must come before the move.
    const bool amountChanged = item.budgetAmount != _item.budgetAmount;
    const bool iconChanged = item.emoji != _item.emoji;
    _item = std::move(item);
    _name->setText(_item.name);
    if (iconChanged) renderIcon();
    if (amountChanged) {
        // Otherwise entering and leaving the field would send the amount just loaded back as an
        // edit.
        _lastSavedAmount = normalized(_item.budgetAmount);
        if (!_isEditing) updateFieldText();
    }
    renderAmountColour();
    renderSlot();
}

bool CategoryBudgetTile::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _field && event->type() == QEvent::FocusIn) {
        _isEditing = true;
        renderSlot();
        // Typing replaces the whole amount; after the click's own caret placement.
        QTimer::singleShot(0, _field, [field = QPointer<QLineEdit>(_field)] {
            if (field && field->hasFocus()) field->selectAll();
        });
    } else if (watched == _field && event->type() == QEvent::FocusOut) {
        // Editing ends before the save, so if the callback leads straight to setItem, the field is
        // already free to be rewritten with the new amount.
        _isEditing = false;
        renderSlot();
        saveAmount();
    }
    return QWidget::eventFilter(watched, event);
}

// "12,000" is read as 12000. Empty text, 0 or a number too large for qint64 means no budget.
// _lastSavedAmount is set before the callback, so a second call finds nothing to do: finishEditing
// saves, then clears the focus, and the resulting FocusOut saves again without a second report.
void CategoryBudgetTile::saveAmount() {
    QString digits = _field->text();
    digits.remove(QLatin1Char(','));
    bool ok = false;
    const qint64 typed = digits.toLongLong(&ok);
    const std::optional<qint64> amount = normalized(ok ? std::optional<qint64>(typed) : std::nullopt);
    if (amount == _lastSavedAmount) return;
    _lastSavedAmount = amount;
    if (_actions.onBudgetChanged) _actions.onBudgetChanged(amount);
}

void CategoryBudgetTile::flush() {
    if (_isEditing) saveAmount();
}

void CategoryBudgetTile::finishEditing() {
    saveAmount();
    _field->clearFocus();
}

void CategoryBudgetTile::deleteBudget() {
    // The lambda takes self as a parameter instead of capturing it: parameters are copied into the
    // coroutine frame, while captures would vanish with the temporary lambda at the first
    // suspension.
    fireAndForget(
        [](QPointer<CategoryBudgetTile> self) -> QCoro::Task<void> {
            const bool confirmed = co_await confirmCategoryBudgetDelete(self, self->_item.name);
            if (!confirmed || !self) co_return;
            // Text and saved amount are both set to "none" before the report, so a later focus
            // loss reads 0, finds it equal to _lastSavedAmount and sends no budget update after
            // the delete.
            self->_field->setText(QStringLiteral("0"));
            self->_lastSavedAmount.reset();
            if (self->_actions.onDelete) self->_actions.onDelete();
            AnalyticsService::instance().logUiClick(QStringLiteral("category_budget_delete"),
                                                    QStringLiteral("category_budget"));
        }(this),
        QStringLiteral("CategoryBudgetTile"));
}

// Default categories keep their icon, matching the arrow cursor set in renderIcon. The chosen
// emoji is only reported here; the tile draws it once setItem brings it back.
void CategoryBudgetTile::showEmojiPicker() {
    if (_item.isDefault) return;
    fireAndForget(
        [](QPointer<CategoryBudgetTile> self) -> QCoro::Task<void> {
            const std::optional<QString> icon = co_await EmojiPickerBottomSheet::ask(self, self->_item.emoji);
            if (!icon || !self) co_return;
            if (self->_actions.onEmojiChanged) self->_actions.onEmojiChanged(*icon);
        }(this),
        QStringLiteral("CategoryBudgetTile"));
}

}  // namespace quillet
