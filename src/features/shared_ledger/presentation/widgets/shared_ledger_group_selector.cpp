/*
 * Shows the groups as a scrolling line of chips, with one for adding a ledger at the end. render()
 * rebuilds the chips only when the list of groups differs, and otherwise just moves the selection.
 * A click asks for another group but does not touch the chips; the highlight moves when setReady()
 * brings the new state.
 */
#include "features/shared_ledger/presentation/widgets/shared_ledger_group_selector.h"

#include "base/fire_and_forget.h"
#include "features/shared_ledger/domain/shared_ledger_group_selection.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_group_chip.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"

#include <QHBoxLayout>
#include <QScrollArea>

namespace quillet {

SharedLedgerGroupSelector::SharedLedgerGroupSelector(ProviderContainer& container, SharedLedgerAccessReady ready,
                                                     std::function<void()> onAddLedger, QWidget* parent)
    : QWidget(parent), _container(container), _ready(std::move(ready)), _onAddLedger(std::move(onAddLedger)) {
    setObjectName(QStringLiteral("shared_ledger_group_selector"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 4, 16, 4);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    scroll->setFixedHeight(40);
    scroll->viewport()->setAutoFillBackground(false);
    _row = new QWidget(scroll);
    _row->setAutoFillBackground(false);
    auto* chips = new QHBoxLayout(_row);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    scroll->setWidget(_row);
    outer->addWidget(scroll);
    render();
}

void SharedLedgerGroupSelector::setReady(SharedLedgerAccessReady ready) {
    _ready = std::move(ready);
    render();
}

void SharedLedgerGroupSelector::render() {
    auto* chips = static_cast<QHBoxLayout*>(_row->layout());
    QStringList keys;
    // The key joins id and name, so a rename rebuilds the chips just as an added, removed or moved
    // group does.
    for (const SharedLedgerGroup& group : _ready.groups) keys << group.id + QLatin1Char('\n') + group.name;
    // The chips of the same groups stay, so a change of selection fades.
    if (keys != _shownKeys) {
        _shownKeys = keys;
        // The pointers are dropped before the chips are scheduled for deletion, so none is left
        // dangling.
        _groupChips.clear();
        while (QLayoutItem* item = chips->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            // takeAt() hands over the layout item, and deleting it does not delete the widget,
            // hence the separate deleteLater() above.
            delete item;
        }
        for (const SharedLedgerGroup& group : _ready.groups) {
            auto* chip = new SharedLedgerGroupChip(SharedLedgerGroupChip::Kind::group, group.name, _row);
            chip->setObjectName(QStringLiteral("shared_ledger_group_chip_") + group.id);
            // The id is captured by value because `group` refers into `_ready`, which setReady()
            // replaces while the chip may live on.
            connect(chip, &QAbstractButton::clicked, this, [this, id = group.id] { selectGroup(id); });
            chips->addWidget(chip);
            _groupChips.push_back(chip);
        }
        auto* add = new SharedLedgerGroupChip(SharedLedgerGroupChip::Kind::add,
                                              tr3(QStringLiteral("가계부 추가"), QStringLiteral("家計簿を追加"), QStringLiteral("Add ledger")), _row);
        add->setObjectName(QStringLiteral("shared_ledger_group_add_chip"));
        connect(add, &QAbstractButton::clicked, this, [this] {
            if (_onAddLedger) _onAddLedger();
        });
        chips->addWidget(add);
        // The trailing stretch takes up the spare width and keeps the chips to the left.
        chips->addStretch(1);
    }
    // Chips and groups pair up by index: equal keys mean the same groups in the same order, and
    // the add chip is not in `_groupChips`.
    for (qsizetype i = 0; i < qsizetype(_groupChips.size()); ++i)
        _groupChips[i]->setSelected(_ready.groups[i].id == _ready.selectedGroup.id);
}

// Clicking the current group does nothing. For another group the selection runs in the background,
// and `_ready` stays as it is until setReady() is called.
void SharedLedgerGroupSelector::selectGroup(const QString& groupId) {
    if (groupId == _ready.selectedGroup.id) return;
    fireAndForget(selectSharedLedgerGroup(_container, groupId), QStringLiteral("SharedLedgerGroupSelector"));
}

}  // namespace quillet
