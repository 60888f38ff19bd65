#pragma once

#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"

#include <QWidget>

#include <optional>

namespace quillet {

class PageHeader;
class SharedLedgerPinnedGate;

// A pushed page of one group: the header with the page's title over the
// pinned gate (the same title unless given another, the route's group id),
// whose builder draws the content for the resolved group.
class SharedLedgerPinnedPage : public QWidget {
    Q_OBJECT
public:
    SharedLedgerPinnedPage(ProviderContainer& container, const QString& title, std::optional<QString> groupId,
                           SharedLedgerGate::Builder builder, QWidget* parent = nullptr);
    // The gate under its own title (the category page's gate is titled apart from the page).
    SharedLedgerPinnedPage(ProviderContainer& container, const QString& title, const QString& gateTitle, std::optional<QString> groupId,
                           SharedLedgerGate::Builder builder, QWidget* parent = nullptr);

    PageHeader* header() const { return _header; }
    SharedLedgerPinnedGate* pinnedGate() const { return _pinnedGate; }
    SharedLedgerGate* gate() const;
    // A row under the header (the category page's tabs).
    void insertBelowHeader(QWidget* widget);

private:
    PageHeader* _header = nullptr;
    SharedLedgerPinnedGate* _pinnedGate = nullptr;
};

}  // namespace quillet
