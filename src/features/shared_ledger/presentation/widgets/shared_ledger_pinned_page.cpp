/*
 * Stacks a page header over a pinned gate that takes the rest of the height. The page only passes
 * the group id and builder on, and the gate decides what is shown.
 */
#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_page.h"

#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_gate.h"
#include "widgets/page_header.h"

#include <QVBoxLayout>

namespace quillet {

SharedLedgerPinnedPage::SharedLedgerPinnedPage(ProviderContainer& container, const QString& title, std::optional<QString> groupId,
                                               SharedLedgerGate::Builder builder, QWidget* parent)
    : SharedLedgerPinnedPage(container, title, title, std::move(groupId), std::move(builder), parent) {}

SharedLedgerPinnedPage::SharedLedgerPinnedPage(ProviderContainer& container, const QString& title, const QString& gateTitle,
                                               std::optional<QString> groupId, SharedLedgerGate::Builder builder, QWidget* parent)
    : QWidget(parent) {
    // A plain QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 0);
    layout->setSpacing(8);
    _header = new PageHeader(title, this);
    layout->addWidget(_header);
    _pinnedGate = new SharedLedgerPinnedGate(container, gateTitle, std::move(groupId), std::move(builder), this);
    layout->addWidget(_pinnedGate, 1);
}

SharedLedgerGate* SharedLedgerPinnedPage::gate() const { return _pinnedGate->gate(); }

void SharedLedgerPinnedPage::insertBelowHeader(QWidget* widget) {
    // The cast holds because the constructor installs a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // With the header at index 0 the widget goes in at 1, so a second call puts its widget above
    // the first one's.
    column->insertWidget(column->indexOf(_header) + 1, widget);
}

}  // namespace quillet
