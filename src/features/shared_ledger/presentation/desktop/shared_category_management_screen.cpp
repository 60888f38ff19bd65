/*
 * Manages a group's categories with a switch between income and expense. The current kind is
 * shared state: setShowsIncome() changes it, then remakes the tabs, the body and the floating
 * button, since each takes the kind when it is made. The button also depends on the ledger access,
 * so a listener checks it again when that changes.
 */
#include "features/shared_ledger/presentation/desktop/shared_category_management_screen.h"

#include "features/category/presentation/desktop/category_management_body.h"
#include "features/category/presentation/desktop/category_management_fab.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_page.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "widgets/entry_type_tab_bar.h"

#include <QVBoxLayout>

namespace quillet {

// An id of blanks only is trimmed to empty and then counts as no id.
SharedCategoryManagementScreen::SharedCategoryManagementScreen(ProviderContainer& container, std::optional<QString> groupId,
                                                               QWidget* parent)
    : QWidget(parent), _container(container), _groupId(groupId ? groupId->trimmed() : QString()) {
    setObjectName(QStringLiteral("SharedCategoryManagementScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _page = new SharedLedgerPinnedPage(
        container, tr3(QStringLiteral("카테고리 관리"), QStringLiteral("カテゴリー管理"), QStringLiteral("Category Management")),
        tr3(QStringLiteral("가계부 카테고리 설정"), QStringLiteral("家計簿カテゴリー設定"), QStringLiteral("Ledger category settings")), _groupId,
        [this](const SharedLedgerAccessReady& ready, QWidget* host) -> QWidget* {
            // Reads _income when the gate builds, not when the screen was made, so a rebuild picks
            // up the new kind.
            return new CategoryManagementBody(_container, LedgerRef::shared(ready.selectedGroup.id), _income, host);
        },
        this);
    layout->addWidget(_page);
    renderTabs();
    container.listen(sharedLedgerAccessProvider, this, [this](const auto&) { renderFab(); });
    renderFab();
}

void SharedCategoryManagementScreen::setShowsIncome(bool income) {
    // Choosing the current kind again must not throw the body away.
    if (_income == income) return;
    _income = income;
    renderTabs();
    _page->gate()->rebuild();
    renderFab();
}

// False without a route id, until the access is ready, and for an id that is not among the ready
// groups.
bool SharedCategoryManagementScreen::groupKnown() const {
    if (_groupId.isEmpty()) return false;
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    const auto* ready = access.hasValue() ? std::get_if<SharedLedgerAccessReady>(&*access) : nullptr;
    return ready && ready->group(_groupId);
}

void SharedCategoryManagementScreen::renderTabs() {
    // The bar draws the tab it was made with; a switch puts a new one in its place.
    if (_tabs) {
        _tabs->hide();
        // The switch comes from the old bar's own callback, so the bar must survive until that
        // call has returned.
        _tabs->deleteLater();
    }
    _tabs = new EntryTypeTabBar(_income, [this] { setShowsIncome(!_income); }, 1.0, _page);
    _page->insertBelowHeader(_tabs);
}

void SharedCategoryManagementScreen::renderFab() {
    const bool known = groupKnown();
    // A button that still fits the group and kind is kept, so an access update does not replace
    // it.
    if (_fab && (!known || _fabForIncome != _income)) {
        _fab->hide();
        _fab->deleteLater();
        _fab = nullptr;
    }
    if (!known || _fab) return;
    _fab = new CategoryManagementFab(_container, LedgerRef::shared(_groupId), _income, this);
    _fabForIncome = _income;
    _fab->setActive(true);  // made after the page showed: it shows itself when its list allows
    placeFab();
}

void SharedCategoryManagementScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFab();
}

void SharedCategoryManagementScreen::placeFab() {
    if (!_fab) return;
    // The button is in no layout, so it is placed by hand, 32 from the right and bottom edges: in
    // an 800 by 600 screen, a 56 by 56 button goes to 712, 512.
    _fab->move(width() - _fab->width() - 32, height() - _fab->height() - 32);
    _fab->raise();
}

}  // namespace quillet
