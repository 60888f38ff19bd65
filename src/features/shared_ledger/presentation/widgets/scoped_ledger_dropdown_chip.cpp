/*
 * Keeps a ledger chip in step with two providers, the ledger scope and the shared-ledger access. A
 * change of either leads to render(), which maps the pair to a kind of chip, and showChip() then
 * updates, replaces or removes the widget. Choices travel the other way: select() writes the scope
 * and stores the group, and the resulting provider changes bring the chip up to date.
 */
#include "features/shared_ledger/presentation/widgets/scoped_ledger_dropdown_chip.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_group_selection.h"
#include "features/shared_ledger/presentation/add_shared_ledger_flow.h"
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"
#include "platform/state/provider_container.h"

#include <QHBoxLayout>
#include <QPointer>

namespace quillet {

namespace {

// The access as the chooser judges it: the value, or while it reloads the
// previous one; a failed evaluation counts as an error.
enum class ChooserAccess { loading, ready, setupOrAccount, error };

// A value counts while reloading even if an error is attached; once loading has ended, an error
// outweighs the old value. With neither value nor error the access is still loading.
ChooserAccess chooserAccessOf(const AsyncValue<SharedLedgerAccess>& access) {
    const bool useValue = access.hasValue() && (access.isLoading || !access.hasError());
    if (!useValue) return access.hasError() ? ChooserAccess::error : ChooserAccess::loading;
    if (std::holds_alternative<SharedLedgerAccessReady>(*access)) return ChooserAccess::ready;
    if (std::holds_alternative<SharedLedgerAccessError>(*access)) return ChooserAccess::error;
    return ChooserAccess::setupOrAccount;
}

}  // namespace

ScopedLedgerDropdownChip::ScopedLedgerDropdownChip(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), _container(container) {
    setObjectName(QStringLiteral("scoped_ledger_dropdown_chip"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The delivered value is ignored, because render() needs both providers and reads them itself.
    auto rerender = [this](const auto&) { render(); };
    container.listen(ledgerScopeProvider, this, rerender);
    container.listen(sharedLedgerAccessProvider, this, rerender);
    render();
}

void ScopedLedgerDropdownChip::render() {
    const bool shared = _container.read(ledgerScopeProvider) == LedgerScope::shared;
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    switch (chooserAccessOf(access)) {
        case ChooserAccess::ready: {
            // Holds by the case: ready is returned only when there is a value of this alternative.
            const auto& ready = std::get<SharedLedgerAccessReady>(*access);
            showChip(Shown::ready, shared ? LedgerRef::shared(ready.selectedGroup.id) : LedgerRef::personal(), ready.groups);
            return;
        }
        case ChooserAccess::error:
            if (shared) showChip(Shown::error, LedgerRef::shared(QString()), {});
            else showChip(Shown::nothing, {}, {});
            return;
        case ChooserAccess::setupOrAccount:
            // The chip goes at once, while the scope follows later through the queued reset.
            showChip(Shown::nothing, {}, {});
            if (shared) scheduleScopeReset();
            return;
        case ChooserAccess::loading:
            // No reset here, since the access may still turn out ready and the shared scope would
            // be lost.
            showChip(Shown::nothing, {}, {});
            return;
    }
}

// Reuses the chip while the kind stays the same and replaces it when the kind changes, because the
// add action is fixed when a chip is built and only the ready kind gets one.
void ScopedLedgerDropdownChip::showChip(Shown kind, const LedgerRef& current, const QList<SharedLedgerGroup>& groups) {
    if (kind != _shown && _chip) {
        // Deleted later: the chip may be delivering the choice that led here.
        _chip->hide();
        _chip->deleteLater();
        _chip = nullptr;
    }
    _shown = kind;
    if (kind == Shown::nothing) return;
    if (_chip) {
        _chip->setLedgers(current, groups);
        return;
    }
    std::function<void()> add;
    if (kind == Shown::ready)
        if (const AddSharedLedgerFlow flow = _container.read(showAddSharedLedgerFlowProvider))
            add = [this, flow] { flow(this); };
    _chip = new LedgerDropdownChip(current, groups, [this](const LedgerRef& ledger) { select(ledger); }, add, this);
    layout()->addWidget(_chip);
}

void ScopedLedgerDropdownChip::scheduleScopeReset() {
    // Several renders before the queued call runs share one reset.
    if (_resetScheduled) return;
    _resetScheduled = true;
    // Never while rendering: the scope's listeners would render in the middle
    // of this one. The context ends the call with the chip.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the early returns, so that a later render can schedule again.
            _resetScheduled = false;
            // Scope and access may both have changed since the call was queued, so each is judged
            // afresh.
            if (_container.read(ledgerScopeProvider) != LedgerScope::shared) return;
            if (chooserAccessOf(_container.read(sharedLedgerAccessProvider)) != ChooserAccess::setupOrAccount) return;
            _container.setState(ledgerScopeProvider, LedgerScope::personal);
        },
        Qt::QueuedConnection);
}

void ScopedLedgerDropdownChip::choose(const QString& groupId) {
    select(groupId.isEmpty() ? LedgerRef::personal() : LedgerRef::shared(groupId));
}

void ScopedLedgerDropdownChip::select(const LedgerRef& ledger) {
    // Going back to the main ledger changes the scope alone; the stored group choice stays as it
    // is.
    if (!ledger.sharedGroupId) {
        _container.setState(ledgerScopeProvider, LedgerScope::personal);
        return;
    }
    // Switches the scope without waiting for the write. The group shown comes from the access, so
    // it follows only after the invalidation below.
    _container.setState(ledgerScopeProvider, LedgerScope::shared);
    // Container and id are parameters, not captures: the coroutine keeps its parameters, while the
    // lambda's captures would be gone after the first suspension. It does not touch the chip,
    // which may be deleted during the write.
    fireAndForget([](ProviderContainer& container, QString id) -> QCoro::Task<> {
        try {
            co_await storeSharedLedgerChoice(container, id);
        } catch (...) {
            log::warning(u"LedgerDropdown",
                         QStringLiteral("select group persist failed: ") + describeException(std::current_exception()));
        }
        // Also after a failed write, so the ready state follows what is stored.
        container.invalidate(sharedLedgerAccessProvider);
    }(_container, *ledger.sharedGroupId));
}

}  // namespace quillet
