#include "features/shared_ledger/presentation/desktop/shared_budget_report_screen.h"

#include "features/budget/presentation/desktop/budget_report_screen.h"
#include "features/shared_ledger/domain/shared_ledger_access.h"
#include "features/shared_ledger/presentation/widgets/shared_ledger_pinned_page.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"

#include <QVBoxLayout>

namespace quillet {

SharedBudgetReportScreen::SharedBudgetReportScreen(ProviderContainer& container, Navigator* navigator, std::optional<QString> groupId,
                                                   QWidget* parent)
    : QWidget(parent), _container(container), _navigator(navigator), _groupId(groupId ? groupId->trimmed() : QString()) {
    setObjectName(QStringLiteral("SharedBudgetReportScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    container.listen(sharedLedgerAccessProvider, this, [this](const auto&) { render(); });
    render();
}

void SharedBudgetReportScreen::render() {
    const AsyncValue<SharedLedgerAccess> access = _container.read(sharedLedgerAccessProvider);
    const auto* ready = access.hasValue() ? std::get_if<SharedLedgerAccessReady>(&*access) : nullptr;
    std::optional<SharedLedgerGroup> group;
    if (ready && !_groupId.isEmpty()) {
        if (const SharedLedgerGroup* listed = ready->group(_groupId)) group = *listed;
    } else if (ready && !ready->selectedGroup.id.isEmpty()) {
        group = ready->selectedGroup;
    }
    if (group) {
        if (_report && _shownGroupId == group->id) return;
        auto* report = new BudgetReportScreen(
            _container, _navigator,
            {.ledger = LedgerRef::shared(group->id), .source = QStringLiteral("shared_ledger"), .embedded = false}, this);
        report->setObjectName(QStringLiteral("shared-budget-report-") + group->id);
        showPage(report);
        _report = report;
        _shownGroupId = group->id;
        return;
    }
    if (_fallback) return;
    const QString title = tr3(QStringLiteral("예산 리포트"), QStringLiteral("予算レポート"), QStringLiteral("Budget Report"));
    auto* fallback = new SharedLedgerPinnedPage(
        _container, title, _groupId, [](const SharedLedgerAccessReady&, QWidget* host) -> QWidget* { return new QWidget(host); }, this);
    showPage(fallback);
    _fallback = fallback;
    _shownGroupId.clear();
}

void SharedBudgetReportScreen::showPage(QWidget* page) {
    _report = nullptr;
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
