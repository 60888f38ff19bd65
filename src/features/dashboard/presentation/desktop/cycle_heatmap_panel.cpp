/*
 * Keeps one heatmap widget in step with the current cycle. The constructor's listener sorts each
 * provider state: a value or an error goes to followCycle, and a state with neither brings up the
 * waiting card, but only while no heatmap stands. followCycle rebuilds the heatmap when the cycle
 * changes and hides the whole panel when there is none.
 */
#include "features/dashboard/presentation/desktop/cycle_heatmap_panel.h"

#include "core/router/navigator.h"
#include "features/dashboard/presentation/current_cycle_provider.h"
#include "features/dashboard/presentation/desktop/dashboard_card.h"
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "widgets/progress_spinner.h"

#include <QVBoxLayout>

namespace quillet {

CycleHeatmapPanel::CycleHeatmapPanel(ProviderContainer& container, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _navigator(navigator) {
    setObjectName(QStringLiteral("dashboard_cycle_heatmap_panel"));
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    container.listen(currentCycleProvider, this, [this](const AsyncValue<std::optional<BudgetCycle>>& cycle) {
        if (cycle.hasValue()) {
            followCycle(*cycle);
        } else if (cycle.hasError()) {
            followCycle(std::nullopt);
        } else if (!_heatmap) {
            showWaiting();
        }
    }, /*fireImmediately=*/true);
}

// Asks isHidden, not isVisible, so the answer depends on the card itself and also holds before the
// window is shown.
bool CycleHeatmapPanel::isWaiting() const { return _waiting && !_waiting->isHidden(); }

void CycleHeatmapPanel::showWaiting() {
    if (!_waiting) {
        _waiting = new DashboardCard(tr3(QStringLiteral("주기 지출 히트맵"), QStringLiteral("周期支出ヒートマップ"),
                                         QStringLiteral("Cycle spending heatmap")),
                                     QStringLiteral("grid_view"), QStringLiteral("dashboard_cycle_heatmap_waiting"), this);
        auto* box = new QWidget(_waiting);
        box->setFixedHeight(240);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->addWidget(new ProgressSpinner(32, box), 0, Qt::AlignCenter);
        _waiting->body()->addWidget(box);
        _column->addWidget(_waiting);
    }
    _waiting->show();
    setVisible(true);
}

void CycleHeatmapPanel::followCycle(const std::optional<BudgetCycle>& cycle) {
    if (_waiting) _waiting->hide();
    // Cycles count as equal by start and end alone, so a refresh that yields the same range keeps
    // the standing heatmap and whatever state it holds.
    if (_heatmap && cycle && _shownCycle && cycle->start == _shownCycle->start && cycle->end == _shownCycle->end) return;
    if (_heatmap) {
        _heatmap->hide();
        // Hidden at once but destroyed from the event loop, so a heatmap still handling an event
        // is not deleted under its own call.
        _heatmap->deleteLater();
        _heatmap = nullptr;
    }
    _shownCycle = cycle;
    if (!cycle) {
        setVisible(false);
        return;
    }
    CycleHeatmapWidget::Options options;
    options.cycle = *cycle;
    options.showAmounts = true;
    options.highlightOverspend = true;
    options.ledger = LedgerRef::personal();
    Navigator* navigator = _navigator;
    options.openRoute = [this, navigator](const QString& route) {
        // Without a navigator from the constructor, one is looked up when a route opens, from
        // wherever the panel then sits.
        if (Navigator* target = navigator ? navigator : Navigator::of(this)) target->push(route);
    };
    _heatmap = new CycleHeatmapWidget(_container, std::move(options), this);
    _column->addWidget(_heatmap);
    setVisible(true);
}

}  // namespace quillet
