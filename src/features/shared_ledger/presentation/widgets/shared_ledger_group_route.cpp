/*
 * Resolves a group from the access state and shows either the screen built for it or a fallback
 * page. Each provider change runs render(), which acts only when the group differs or the fallback
 * is needed and not yet up. showPage() clears the record of what is shown, and render() then fills
 * in the part that applies.
 */
#include "features/shared_ledger/presentation/widgets/shared_ledger_group_route.h"

#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_page.h"
#include "platform/state/provider_container.h"

#include <QVBoxLayout>

namespace quillet {

// The id is trimmed, so one made of blanks counts as no id.
SharedLedgerGroupRoute::SharedLedgerGroupRoute(ProviderContainer& container, std::optional<QString> groupId, QString fallbackTitle,
                                               bool selectedWithoutId, Builder builder, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _groupId(groupId ? groupId->trimmed() : QString()),
      _fallbackTitle(std::move(fallbackTitle)),
      _selectedWithoutId(selectedWithoutId),
      _builder(std::move(builder)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    container.listen(sharedLedgerAccessProvider, this, [this](const auto&) { render(); });
    render();
}

void SharedLedgerGroupRoute::render() {
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    const auto* ready = access.hasValue() ? std::get_if<SharedLedgerAccessReady>(&*access) : nullptr;
    std::optional<SharedLedgerGroup> group;
    // A named group that is not in the list leads to the fallback, even when selectedWithoutId is
    // set; the selected group stands in only for an empty id.
    if (ready && !_groupId.isEmpty()) {
        if (const SharedLedgerGroup* listed = ready->group(_groupId)) group = *listed;
    } else if (ready && _selectedWithoutId && !ready->selectedGroup.id.isEmpty()) {
        group = ready->selectedGroup;
    }
    if (group) {
        // The same group keeps its screen and whatever was typed in it.
        if (_shown && _shownGroupId == group->id) return;
        QWidget* screen = _builder(*group, this);
        showPage(screen);
        // These are set after showPage(), which resets them; set earlier, they would be lost and
        // the next change would rebuild the screen.
        _shown = screen;
        _shownGroupId = group->id;
        return;
    }
    if (_fallback) return;
    // The pinned page's builder returns an empty widget as a placeholder, since this route puts
    // its own screen in place once it finds the group.
    auto* fallback = new SharedLedgerPinnedPage(
        _container, _fallbackTitle, _groupId, [](const SharedLedgerAccessReady&, QWidget* host) -> QWidget* { return new QWidget(host); },
        this);
    showPage(fallback);
    _fallback = fallback;
}

void SharedLedgerGroupRoute::showPage(QWidget* page) {
    _shown = nullptr;
    _shownGroupId.clear();
    _fallback = nullptr;
    if (_page) {
        layout()->removeWidget(_page);
        _page->hide();
        _page->deleteLater();
    }
    _page = page;
    layout()->addWidget(page);
}

}  // namespace quillet
