#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"

#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"
#include "l10n/app_language.h"

#include <QMenu>

namespace quillet {

LedgerDropdownChip::LedgerDropdownChip(LedgerRef current, QList<SharedLedgerGroup> groups, Select onSelect,
                                       std::function<void()> onAddLedger, QWidget* parent)
    : QToolButton(parent), _onSelect(std::move(onSelect)), _onAddLedger(std::move(onAddLedger)) {
    ScopedLedgerDropdownChip::applyChipLook(*this);
    setLedgers(std::move(current), std::move(groups));
}

QString LedgerDropdownChip::nameOf(const LedgerRef& ledger, const QList<SharedLedgerGroup>& groups) {
    if (!ledger.sharedGroupId) return ScopedLedgerDropdownChip::personalLedgerName();
    for (const SharedLedgerGroup& group : groups)
        if (group.id == *ledger.sharedGroupId) return group.name;
    return tr3(QStringLiteral("별도"), QStringLiteral("サブ"), QStringLiteral("Separate"));
}

void LedgerDropdownChip::setLedgers(LedgerRef current, QList<SharedLedgerGroup> groups) {
    _current = std::move(current);
    _groups = std::move(groups);
    render();
}

void LedgerDropdownChip::choose(const LedgerRef& ledger) {
    if (_onSelect) _onSelect(ledger);
}

void LedgerDropdownChip::render() {
    setText(nameOf(_current, _groups) + QStringLiteral("  ▾"));
    QMenu* items = menu();
    ScopedLedgerDropdownChip::clearChoices(*items);
    QAction* personal = items->addAction(ScopedLedgerDropdownChip::personalLedgerName(), this, [this] { choose(LedgerRef::personal()); });
    personal->setObjectName(QStringLiteral("ledger_choice_personal"));
    for (const SharedLedgerGroup& group : _groups) {
        QAction* entry = items->addAction(group.name, this, [this, id = group.id] { choose(LedgerRef::shared(id)); });
        entry->setObjectName(QStringLiteral("ledger_choice_") + group.id);
    }
    if (_onAddLedger) {
        QAction* add = items->addAction(tr3(QStringLiteral("가계부 추가"), QStringLiteral("家計簿を追加"), QStringLiteral("Add ledger")), this,
                                        [this] { _onAddLedger(); });
        add->setObjectName(QStringLiteral("ledger_choice_add"));
    }
}

}  // namespace quillet
