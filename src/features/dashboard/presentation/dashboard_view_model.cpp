#include "features/dashboard/presentation/dashboard_view_model.h"

#include "platform/state/provider_container.h"

namespace quillet {

const Provider<DashboardViewModel> dashboardViewModelProvider{
    [](Ref&) { return std::make_shared<DashboardViewModel>(); }, QStringLiteral("dashboardViewModelProvider")};

DashboardViewModel::DashboardViewModel(QObject* parent) : QObject(parent) { load(); }

void DashboardViewModel::onIntent(const DashboardIntent& intent) {
    std::visit([this](const RefreshDashboard&) { load(); }, intent);
}

void DashboardViewModel::load() {
    _state = DashboardLoaded{++_loadCount};
    Q_EMIT stateChanged();
}

}  // namespace quillet
