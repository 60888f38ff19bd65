/*
 * Lets the user switch the ledger an entry goes to and carries the form over to the new one. A tap
 * on the ledger row either explains a lock or opens the ledger step, whose panel passes row clicks
 * to onPicked. That awaits onSelected, which changes the form, and then decides which step shows
 * next. onSelected may leave the ledger step itself, and onPicked takes that as the sign to do
 * nothing more. Both can be suspended while a verdict or a category list loads, so they check that
 * the screen still exists before they touch the host again.
 */
#include "features/expense/presentation/entry/expense_entry_ledger_selector.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/expense/presentation/entry/expense_entry_ledger_moves.h"
#include "features/expense/presentation/entry/expense_entry_rows.h"
#include "features/expense/presentation/entry/shared_expense_entry_session.h"
#include "features/expense/presentation/entry_step_controller.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "l10n/app_language.h"
#include "theme/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

using namespace expense_entry;

namespace {

const QString kExpenseEntryLedgerSelectorTag = QStringLiteral("ExpenseEntry");
const QColor kTeal(0x00, 0xB4, 0xB4);
const QColor kGrey(0x64, 0x74, 0x8B);

QLabel* ledgerSelectorIconLabel(const QString& name, const QColor& colour, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(IconFont::icon(name, colour, size).pixmap(size, size));
    return label;
}

// One row of the panel: icon, name (bold when selected) and a check mark.
QPushButton* ledgerRow(const QString& objectName, const QString& icon, const QString& name, bool selected, QWidget* parent) {
    auto* row = new QPushButton(parent);
    row->setObjectName(objectName);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(48);
    row->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 10px; text-align: left; padding: 0 12px; }"
                                      "QPushButton:hover { background: rgba(0,180,180,20); }"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->addWidget(ledgerSelectorIconLabel(icon, selected ? kTeal : kGrey, 20, row));
    auto* label = new QLabel(row);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(15);
    font.setBold(selected);
    label->setFont(font);
    // Long names are cut to 280 pixels with an ellipsis, measured in the font set just above, so
    // the font has to be set first. The tooltip keeps the full name.
    label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, 280));
    label->setToolTip(name);
    // The label covers most of the button, so mouse events have to pass through it for the row to
    // be clicked and hovered as one.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label, 1);
    if (selected) layout->addWidget(ledgerSelectorIconLabel(QStringLiteral("check"), kTeal, 20, row));
    return row;
}

}  // namespace

// ---- the ledger row ----

EntryLedgerField::EntryLedgerField(QWidget* parent) : QWidget(parent) {
    // Created without a parent because EntryFieldRow reparents its content to itself. The row in
    // turn gets this widget as its parent from the layout below.
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    _icon = new QLabel(content);
    line->addWidget(_icon);
    _name = new QLabel(content);
    _name->setObjectName(QStringLiteral("expense_entry_ledger_name"));
    _name->setTextFormat(Qt::PlainText);
    _name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 500;"));
    _name->setMinimumWidth(40);
    line->addWidget(_name, 1);
    _lock = ledgerSelectorIconLabel(QStringLiteral("lock"), QColor(0x94, 0xA3, 0xB8), 16, content);
    line->addWidget(_lock);
    _row = new EntryFieldRow(tr3(QStringLiteral("가계부"), QStringLiteral("家計簿"), QStringLiteral("Ledger")), content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_row);
}

// Brings the whole row up to date from its arguments. The object name changes with the lock, so a
// lookup by name has to use the name that fits the current state.
void EntryLedgerField::render(const QString& ledgerName, bool shared, bool locked, bool active) {
    _row->setObjectName(locked ? QStringLiteral("expense_entry_ledger_chip_locked") : QStringLiteral("expense_entry_ledger_chip"));
    _icon->setPixmap(IconFont::icon(shared ? QStringLiteral("group") : QStringLiteral("person"), kGrey, 18).pixmap(18, 18));
    // The name is cut to the label's width at the time of this call, with a floor of 40 that
    // matches the label's minimum width.
    const int room = std::max(40, _name->width());
    _name->setText(_name->fontMetrics().elidedText(ledgerName, Qt::ElideRight, room));
    _name->setToolTip(ledgerName);
    _lock->setVisible(locked);
    _row->setActive(active);
}

// ---- the selector ----

ExpenseEntryLedgerSelector::ExpenseEntryLedgerSelector(SharedEntryHost& host, SharedExpenseEntrySession& session,
                                                       ExpenseEntryLedgerMoves& moves)
    : _host(host), _session(session), _moves(moves) {}

// Starts the intent without waiting for it to finish. QCoro tasks begin running when called, so
// several sends in a row start in the order they are written.
void ExpenseEntryLedgerSelector::send(ExpenseEntryIntent intent) {
    fireAndForget(_host.entryViewModel().onIntent(std::move(intent)), kExpenseEntryLedgerSelectorTag);
}

// Text focus is dropped before either outcome. A locked row leaves the active step as it is and
// only shows the reason.
void ExpenseEntryLedgerSelector::onFieldTapped() {
    _host.clearTextFocus();
    if (const std::optional<ExpenseLedgerMoveBlock> lock = _moves.lockReason()) {
        fireAndForget(_moves.showBlocked(*lock), kExpenseEntryLedgerSelectorTag);
        return;
    }
    _host.startEditingStep(EntryStepController::kLedger);
}

QWidget* ExpenseEntryLedgerSelector::buildPanel(QWidget* parent) {
    // The click handler uses `this`, so it first checks this guarded pointer and does nothing once
    // the entry screen has been destroyed.
    QPointer<QWidget> screen(_host.entryWidget());
    return buildEntryLedgerPanel(parent, QStringLiteral("expense_entry_ledger_panel"), _host.currentLedger(),
                                 _session.ledgerName(LedgerRef::personal()), _session.knownGroups(),
                                 [this, screen](const LedgerRef& ledger) {
                                     if (screen) fireAndForget(onPicked(ledger), kExpenseEntryLedgerSelectorTag);
                                 });
}

QWidget* buildEntryLedgerPanel(QWidget* parent, const QString& objectName, const LedgerRef& current, const QString& personalName,
                               const QList<SharedLedgerGroup>& groups, const std::function<void(const LedgerRef&)>& onPick) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(objectName);
    // The rule is limited to the panel's object name, so the rounded corners are not inherited by
    // the heading and the rows inside it.
    panel->setStyleSheet(QStringLiteral("#%1 { border-top-left-radius: 16px; border-top-right-radius: 16px; }").arg(objectName));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 12, 16, 16);
    auto* heading = new QLabel(tr3(QStringLiteral("가계부"), QStringLiteral("家計簿"), QStringLiteral("Ledger")), panel);
    QFont font = heading->font();
    font.setPixelSize(16);
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);
    auto* scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(2);
    const auto addRow = [&](const QString& key, const QString& icon, const QString& name, const LedgerRef& ledger) {
        QPushButton* row = ledgerRow(key, icon, name, current == ledger, list);
        // The handler holds its own copies of the callback and the ledger, because the references
        // passed to this function need not outlive the call. With the row as context, the
        // connection ends when the row is deleted.
        QObject::connect(row, &QPushButton::clicked, row, [onPick, ledger] { onPick(ledger); });
        rows->addWidget(row);
    };
    addRow(QStringLiteral("ledger_dropdown_item_personal"), QStringLiteral("person"), personalName, LedgerRef::personal());
    for (const SharedLedgerGroup& group : groups)
        addRow(QStringLiteral("ledger_dropdown_item_") + group.id, QStringLiteral("group"), group.name, LedgerRef::shared(group.id));
    // Takes up the spare height below the last row, so a short list stays at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    return panel;
}

// The ledger is taken by value because the coroutine can outlive the clicked row and the copy held
// in its handler.
QCoro::Task<void> ExpenseEntryLedgerSelector::onPicked(LedgerRef ledger) {
    QPointer<QWidget> screen(_host.entryWidget());
    // Read before the wait, since onSelected may switch the ledger and the comparison below needs
    // the old one.
    const LedgerRef before = _host.currentLedger();
    co_await onSelected(ledger);
    // The step is no longer the ledger step when a refusal closed the panel or a missing category
    // opened the category step. Going on would override that choice.
    if (!screen || _host.activeStep() != EntryStepController::kLedger) co_return;
    const bool changed = _host.currentLedger() != before;
    // A new entry goes on to the category step even when a category was carried over, so the user
    // can confirm it. An edited expense or queue entry just closes the panel, as does a pick of
    // the ledger already in use.
    if (changed && !_host.entryInputs().queueEditMode && !_session.isEditMode()) {
        _host.startEditingStep(EntryStepController::kCategory);
        co_return;
    }
    _host.clearTextFocus();
    _host.setActiveStep(EntryStepController::kNone);
}

// Works in a fixed order: ask the policy, save the old ledger's category, switch the ledger, reset
// what does not carry over, then find a category. An early return before the switch leaves the
// form's values untouched.
QCoro::Task<void> ExpenseEntryLedgerSelector::onSelected(LedgerRef target) {
    if (target == _host.currentLedger()) co_return;
    QPointer<QWidget> screen(_host.entryWidget());
    // An original ledger exists only where there is something to move; without one the policy is
    // not asked.
    if (_session.originalLedger()) {
        const ExpenseLedgerMoveVerdict verdict = co_await _moves.evaluate(target);
        if (!screen) co_return;
        if (const auto* blocked = std::get_if<ExpenseLedgerMoveBlocked>(&verdict)) {
            // The panel closes while the reason shows; nothing else changes.
            _host.setActiveStep(EntryStepController::kNone);
            co_await _moves.showBlocked(blocked->block);
            co_return;
        }
    }
    // The state is read after the policy wait, as it may have changed meanwhile. If the form is
    // not ready nothing is switched, and onPicked then closes the panel.
    const auto* form = std::get_if<ExpenseEntryReady>(&_host.entryViewModel().state());
    if (!form) co_return;
    // Copied out because `form` points into the view model's state, which the intents sent below
    // can replace.
    const QString categoryId = form->categoryId;
    const QList<Category> personalCategories = form->categories;
    const LedgerRef before = _host.currentLedger();
    // Has to happen before the category is reset, so that switching back to the old ledger
    // restores this choice. An empty id is not stored and so cannot hide an earlier one.
    if (!categoryId.isEmpty()) _host.rememberCategory(before, categoryId);
    _host.setLedger(target);
    send(SelectPaymentMethod{std::nullopt});
    send(ToggleRegisterAsFixedExpense{false});
    if (const std::optional<QString> remembered = _host.rememberedCategory(target)) {
        send(SelectCategory{*remembered});
        co_return;
    }
    // Clears the old ledger's category id before the lookup, so the form does not hold an id from
    // another ledger while the names load.
    send(SelectCategory{QString()});
    const std::optional<QString> matched = co_await matchCategoryByName(categoryId, before, personalCategories, target);
    // Another ledger may have been picked during the wait. The match is then dropped, because its
    // id belongs to a ledger the form has left.
    if (!screen || _host.currentLedger() != target) co_return;
    if (!matched) {
        _host.clearTextFocus();
        _host.startEditingStep(EntryStepController::kCategory);
        co_return;
    }
    _host.rememberCategory(target, *matched);
    send(SelectCategory{*matched});
}

// Ids differ between ledgers, so the id is first turned into a name and the name is then looked up
// in the target. With "c1" named "Food" here and "g7" named "Food" there, the result is "g7"; a
// "food" there would not match, since case counts. The arguments are values so they survive the
// suspension.
QCoro::Task<std::optional<QString>> ExpenseEntryLedgerSelector::matchCategoryByName(QString categoryId, LedgerRef current,
                                                                                    QList<Category> personalCategories,
                                                                                    LedgerRef target) {
    if (categoryId.isEmpty()) co_return std::nullopt;
    QString name;
    if (!current.isShared()) {
        for (const Category& category : personalCategories) {
            if (category.id == categoryId) {
                name = category.name;
                break;
            }
        }
    } else if (const std::optional<QList<SharedCategory>> loaded = _session.loadedCategories(*current.sharedGroupId)) {
        // Uses only categories that are already loaded for the current group. If they are not, the
        // name stays empty and there is no match.
        for (const SharedCategory& category : *loaded) {
            if (category.id == categoryId) {
                name = category.name;
                break;
            }
        }
    }
    // Covers an id that was not found as well as a category without a name, so an empty name is
    // not matched against another empty one.
    if (name.isEmpty()) co_return std::nullopt;
    if (!target.isShared()) {
        for (const Category& category : personalCategories) {
            if (category.name == name) co_return category.id;
        }
        co_return std::nullopt;
    }
    QList<SharedCategory> categories;
    bool failed = false;
    try {
        // The only wait in this method: the target group's categories may still have to be
        // fetched. The personal ledger above needs none, as the caller passes its list in.
        QList<SharedCategory> loaded = co_await _session.categoriesOf(*target.sharedGroupId);
        categories = std::move(loaded);
    } catch (const std::exception& error) {
        // A failed load is logged and ends as no match, so the caller opens the category step
        // instead of failing the ledger switch.
        log::info(kExpenseEntryLedgerSelectorTag, QStringLiteral("대상 가계부 카테고리 로드 실패: ") + QString::fromUtf8(error.what()));
        failed = true;
    }
    if (failed) co_return std::nullopt;
    for (const SharedCategory& category : categories) {
        if (category.name == name) co_return category.id;
    }
    co_return std::nullopt;
}

}  // namespace quillet
