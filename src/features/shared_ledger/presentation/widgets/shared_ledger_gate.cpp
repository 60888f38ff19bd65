/*
 * Maps the shared-ledger access state to one page at a time: a spinner, an onboarding view or the
 * built content. Every change of the provider ends in render(), which compares the new state with
 * the view and groups already shown and replaces as little as it can. `_view`, `_page`,
 * `_content`, `_selector` and `_shown` describe the current page together and must change
 * together, which showView() and dropContent() see to. Buttons on the pages navigate through
 * push() or invalidate the provider, which leads back to render().
 */
#include "features/shared_ledger/presentation/widgets/shared_ledger_gate.h"

#include "core/router/navigator.h"
#include "features/shared_ledger/presentation/shared_ledger_onboarding_texts.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_group_selector.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_onboarding_view.h"
#include "platform/state/provider_container.h"
#include "widgets/progress_spinner.h"

#include <QVBoxLayout>

namespace quillet {

namespace {

// A refresh that only moved time stamps keeps the content.
bool sameGroupsShown(const SharedLedgerAccessReady& a, const SharedLedgerAccessReady& b) {
    // Groups are compared position by position, so the same groups in another order count as a
    // change.
    if (a.groups.size() != b.groups.size() || a.selectedGroup.id != b.selectedGroup.id) return false;
    for (qsizetype i = 0; i < a.groups.size(); ++i)
        if (a.groups[i].id != b.groups[i].id || a.groups[i].name != b.groups[i].name) return false;
    return true;
}

}  // namespace

SharedLedgerGate::SharedLedgerGate(ProviderContainer& container, QString title, Builder readyBuilder, QWidget* parent)
    : SharedLedgerGate(container, std::move(title), std::move(readyBuilder), false, parent) {}

SharedLedgerGate::SharedLedgerGate(ProviderContainer& container, QString title, Builder readyBuilder, bool showGroupSelector,
                                   QWidget* parent)
    : QStackedWidget(parent),
      _container(container),
      _title(std::move(title)),
      _builder(std::move(readyBuilder)),
      _showGroupSelector(showGroupSelector) {
    setObjectName(QStringLiteral("shared_ledger_gate"));
    container.listen(sharedLedgerAccessProvider, this, [this](const auto&) { render(); });
    render();
}

// An explicitly set navigator wins, then the one around the gate, then the desktop root. The
// result can still be null, in which case push() does nothing.
Navigator* SharedLedgerGate::navigator() const {
    if (_navigator) return _navigator;
    if (Navigator* shown = Navigator::of(this)) return shown;
    return desktopRootNavigatorKey.currentNavigator();
}

void SharedLedgerGate::push(const QString& location) {
    if (Navigator* target = navigator()) target->push(location);
}

// Resetting the view to none defeats the "already shown" checks in render(), so a page is built
// even if the access state has not changed.
void SharedLedgerGate::rebuild() {
    dropContent();
    _view = View::none;
    render();
}

void SharedLedgerGate::dropContent() {
    if (_page) {
        removeWidget(_page);
        _page->hide();
        // deleteLater() keeps the page alive until control is back in the event loop, so a handler
        // running inside the page can still finish.
        _page->deleteLater();
    }
    _page = nullptr;
    _content = nullptr;
    _selector = nullptr;
    _shown.reset();
}

// Swaps in a page and schedules the old one for deletion. For a ready page, `_content` and
// `_selector` are left alone because readyPage() has just set them; for other views they would
// point into the deleted page, so they are cleared.
void SharedLedgerGate::showView(View view, QWidget* page) {
    // The old page goes with the content and selector inside it; a ready page
    // has already set the new ones.
    if (_page && _page != page) {
        removeWidget(_page);
        _page->hide();
        _page->deleteLater();
    }
    if (view != View::ready) {
        _content = nullptr;
        _selector = nullptr;
        _shown.reset();
    }
    _view = view;
    _page = page;
    setCurrentIndex(addWidget(page));
}

// The order of the checks matters: loading comes first, then a refresh that keeps the current
// view, then errors, and only then the alternatives of the value. By the time std::get runs, the
// other three alternatives have returned.
void SharedLedgerGate::render() {
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    if (access.isFirstLoad() || (access.isLoading && access.isReloading)) {
        // Leaving early keeps the running spinner instead of restarting it at each notification.
        if (_view == View::progress) return;
        auto* loading = new QWidget(this);
        loading->setObjectName(QStringLiteral("shared_ledger_gate_progress"));
        auto* layout = new QVBoxLayout(loading);
        layout->addWidget(new ProgressSpinner(32, loading), 0, Qt::AlignCenter);
        showView(View::progress, loading);
        return;
    }
    // Its own re-evaluation (a retry): what is shown stays until the new value.
    if (access.isRefreshing() && _view != View::none && _view != View::progress) return;
    if (access.hasError() || !access.hasValue() || std::holds_alternative<SharedLedgerAccessError>(*access)) {
        if (_view != View::loadFailed) showView(View::loadFailed, onboardingPage(View::loadFailed));
        return;
    }
    if (std::holds_alternative<SharedLedgerAccessAccountRequired>(*access)) {
        if (_view != View::accountRequired) showView(View::accountRequired, onboardingPage(View::accountRequired));
        return;
    }
    if (std::holds_alternative<SharedLedgerAccessSetupRequired>(*access)) {
        if (_view != View::setupRequired) showView(View::setupRequired, onboardingPage(View::setupRequired));
        return;
    }
    const auto& ready = std::get<SharedLedgerAccessReady>(*access);
    // The content stays, but the newer state is stored so that later comparisons start from it.
    if (_view == View::ready && _shown && sameGroupsShown(*_shown, ready)) {
        _shown = ready;
        return;
    }
    // Comparing against the new list with the old selection tests the list alone. Going from A to
    // B in an unchanged list [A, B] passes and swaps the content; if a group was also renamed, the
    // test fails and the whole page is rebuilt. `_selector` must exist, so a gate without one
    // rebuilds the page as well.
    if (_view == View::ready && _shown && _selector && sameGroupsShown(*_shown, {ready.groups, _shown->selectedGroup})) {
        // Another group of the same list: the selector stays (its chips fade) and only the content is built anew.
        auto* column = static_cast<QVBoxLayout*>(_page->layout());
        column->removeWidget(_content);
        _content->hide();
        _content->deleteLater();
        _content = _builder(ready, _page);
        column->addWidget(_content, 1);
        _selector->setReady(ready);
        _shown = ready;
        return;
    }
    showView(View::ready, readyPage(ready));
    // The state is stored after the page is in place, so `_shown` has a value only while a ready
    // page is shown.
    _shown = ready;
}

// Without the selector the built content is itself the page, so `_page` and `_content` are the
// same widget.
QWidget* SharedLedgerGate::readyPage(const SharedLedgerAccessReady& ready) {
    if (!_showGroupSelector) {
        _content = _builder(ready, this);
        return _content;
    }
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("shared_ledger_ready_content"));
    // render() casts this page's layout back to QVBoxLayout when it swaps the content, so the type
    // must stay in step with that cast.
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _selector = new SharedLedgerGroupSelector(_container, ready, [this] { push(QStringLiteral("/settings/shared-ledger")); }, page);
    column->addWidget(_selector);
    _content = _builder(ready, page);
    column->addWidget(_content, 1);
    return page;
}

QWidget* SharedLedgerGate::onboardingPage(View view) {
    SharedLedgerOnboardingText text;
    std::function<void()> action;
    switch (view) {
        case View::accountRequired:
            text = SharedLedgerOnboardingText::accountRequired();
            action = [this] { push(QStringLiteral("/settings/account")); };
            break;
        case View::setupRequired:
            text = SharedLedgerOnboardingText::setupRequired();
            action = [this] { push(QStringLiteral("/settings/shared-ledger")); };
            break;
        default:
            text = SharedLedgerOnboardingText::loadFailed(_title);
            // Retry only invalidates the provider. While it is evaluated again, render() returns
            // at the refreshing check, so the error view stays in place.
            action = [this] { _container.invalidate(sharedLedgerAccessProvider); };
            break;
    }
    auto* page = new SharedLedgerOnboardingView({text.icon, text.title, text.message, text.actionLabel, std::move(action)}, this);
    // The table is indexed by the numeric value of View, where accountRequired is 3, setupRequired
    // 4 and loadFailed 5. The first three slots are blank because none, progress and ready do not
    // come here; reordering the enum means reordering this table.
    static const char* const kGateViewNames[] = {"", "", "", "shared_ledger_gate_account", "shared_ledger_gate_setup",
                                                 "shared_ledger_gate_error"};
    page->setObjectName(QString::fromLatin1(kGateViewNames[int(view)]));
    return page;
}

}  // namespace quillet
