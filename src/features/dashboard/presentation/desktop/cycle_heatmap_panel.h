#pragma once

#include "features/budget/domain/budget_cycle.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quillet {

class CycleHeatmapWidget;
class DashboardCard;
class Navigator;
class ProviderContainer;

// The current cycle's heatmap on the home: a waiting card while the cycle
// is looked up, nothing without a cycle, and the heatmap card of the
// personal ledger with the day amounts and over-spend marks once it is known.
class CycleHeatmapPanel : public QWidget {
    Q_OBJECT
public:
    CycleHeatmapPanel(ProviderContainer& container, Navigator* navigator, QWidget* parent = nullptr);

    CycleHeatmapWidget* heatmap() const { return _heatmap; }
    bool isWaiting() const;

private:
    void followCycle(const std::optional<BudgetCycle>& cycle);
    void showWaiting();

    ProviderContainer& _container;
    Navigator* _navigator = nullptr;
    QVBoxLayout* _column = nullptr;
    DashboardCard* _waiting = nullptr;
    CycleHeatmapWidget* _heatmap = nullptr;
    std::optional<BudgetCycle> _shownCycle;
};

}  // namespace quillet
