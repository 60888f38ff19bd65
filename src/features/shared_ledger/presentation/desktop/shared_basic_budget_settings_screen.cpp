#include "features/shared_ledger/presentation/desktop/shared_basic_budget_settings_screen.h"

#include "features/budget/presentation/desktop/basic_budget_settings_screen.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/domain/shared_ledger_content_permission.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_page.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"

#include <QVBoxLayout>

namespace quillet {

SharedBasicBudgetSettingsScreen::SharedBasicBudgetSettingsScreen(ProviderContainer& container, std::optional<QString> groupId,
                                                                 QWidget* parent)
    : QWidget(parent), _container(container), _groupId(groupId ? groupId->trimmed() : QString()) {
    setObjectName(QStringLiteral("SharedBasicBudgetSettingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    container.listen(sharedLedgerAccessProvider, this, [this](const auto&) { render(); });
    if (!_groupId.isEmpty()) {
        container.listen(canManageSharedLedgerContentProvider(_groupId), this, [this](bool canManage) {
            if (_settings) _settings->setReadOnly(!canManage);
        });
    }
    render();
}

void SharedBasicBudgetSettingsScreen::render() {
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    const auto* ready = access.hasValue() ? std::get_if<SharedLedgerAccessReady>(&*access) : nullptr;
    const SharedLedgerGroup* group = ready && !_groupId.isEmpty() ? ready->group(_groupId) : nullptr;
    if (group) {
        // The same group keeps its screen and whatever was typed in it.
        if (_settings) return;
        const bool readOnly = !canManageSharedLedgerContent(_container, _groupId);
        auto* settings = new BasicBudgetSettingsScreen(_container, LedgerRef::shared(group->id), group->name, readOnly, this);
        showPage(settings);
        _settings = settings;
        return;
    }
    if (_fallback) return;
    const QString title = tr3(QStringLiteral("기본 예산"), QStringLiteral("基本予算"), QStringLiteral("Main budget"));
    auto* fallback = new SharedLedgerPinnedPage(
        _container, title, _groupId, [](const SharedLedgerAccessReady&, QWidget* host) -> QWidget* { return new QWidget(host); }, this);
    showPage(fallback);
    _fallback = fallback;
}

void SharedBasicBudgetSettingsScreen::showPage(QWidget* page) {
    _settings = nullptr;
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
