/*
 * Decides which ledger a new expense or a search opened from the desktop window applies to. The
 * helpers read the selected tab, the ledger scope and the shared access from the container on each
 * call, so the answer reflects that moment and nothing is stored.
 */
#include "features/main/presentation/desktop_expense_add_route.h"

#include "core/shell/shell_providers.h"
#include "features/expense_search/domain/search_entry_type.h"
#include "features/main/presentation/desktop_nav_tab.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"

namespace quillet {

namespace {

bool sharedScopeInForce(ProviderContainer& container) {
    return container.read(effectiveLedgerScopeProvider) == LedgerScope::shared;
}

bool isDesktopSharedExpenseTab(ProviderContainer& container) {
    return container.read(selectedTabIndexProvider) == static_cast<int>(DesktopNavTab::expense) &&
           sharedScopeInForce(container);
}

// Gives no group both while the access has no value and when its value is a state other than
// ready. The local copy keeps the pointer from get_if valid until the id is returned.
std::optional<QString> readySelectedGroup(ProviderContainer& container) {
    const AsyncValue<SharedLedgerAccess> access = container.read(sharedLedgerAccessProvider);
    if (!access.hasValue()) return std::nullopt;
    if (const auto* ready = std::get_if<SharedLedgerAccessReady>(&*access.value)) return ready->selectedGroup.id;
    return std::nullopt;
}

}  // namespace

std::optional<QVariantMap> desktopExpenseAddLedgerExtra(ProviderContainer& container) {
    if (!isDesktopSharedExpenseTab(container)) return std::nullopt;
    const auto group = readySelectedGroup(container);
    if (!group) return std::nullopt;
    return QVariantMap{{QStringLiteral("initialLedger"), QVariant::fromValue(LedgerRef::shared(*group))}};
}

ExpenseAddRoute desktopExpenseAddRoute(ProviderContainer& container) {
    if (auto extra = desktopExpenseAddLedgerExtra(container)) return {QStringLiteral("/expense/add"), *extra};
    // Reached with the shared tab showing only when no group was ready, because the line above has
    // already returned otherwise.
    if (isDesktopSharedExpenseTab(container)) return {QStringLiteral("/shared/expense/add"), {}};
    return {QStringLiteral("/expense/add"), {}};
}

QString desktopSearchLocation(ProviderContainer& container) {
    LedgerRef ledger = LedgerRef::personal();
    // Unlike adding an expense, the selected tab does not matter here. Shared scope without a
    // ready group falls back to the personal ledger.
    if (sharedScopeInForce(container)) {
        if (auto group = readySelectedGroup(container)) ledger = LedgerRef::shared(*group);
    }
    return QStringLiteral("/expense/search?types=all") + ledgerSearchScopeQuery(ledger);
}

}  // namespace quillet
