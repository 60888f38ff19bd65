#pragma once

#include "platform/state/provider.h"

#include <QObject>

#include <variant>

namespace quillet {

// Fetch the dashboard data again without showing the loading state.
struct RefreshDashboard {};
using DashboardIntent = std::variant<RefreshDashboard>;

struct DashboardLoading {};
struct DashboardLoaded {
    int loadCount = 0;  // how many loads this view model has finished
};
using DashboardUiState = std::variant<DashboardLoading, DashboardLoaded>;

// The home dashboard's state. It loads when it is made, so invalidating its
// provider starts the dashboard afresh. The dashboard's figures (today's
// limit, pinned cards) come with the dashboard screen; the intents stay.
class DashboardViewModel : public QObject {
    Q_OBJECT
public:
    explicit DashboardViewModel(QObject* parent = nullptr);

    const DashboardUiState& state() const { return _state; }
    void onIntent(const DashboardIntent& intent);

Q_SIGNALS:
    void stateChanged();

private:
    void load();

    DashboardUiState _state = DashboardLoading{};
    int _loadCount = 0;
};

extern const Provider<DashboardViewModel> dashboardViewModelProvider;

}  // namespace quillet
