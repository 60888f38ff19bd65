/*
 * Holds the pinned ids in memory, read from the preferences once at construction, and prunes those
 * whose budget is gone.
 */
#include "features/dashboard/presentation/dashboard_pinned_custom_budget_ids_notifier.h"

#include "base/error.h"
#include "core/shell/shell_providers.h"
#include "platform/prefs/preferences.h"

namespace quillet {

const Provider<DashboardPinnedCustomBudgetIdsNotifier> dashboardPinnedCustomBudgetIdsProvider{
    [](Ref& ref) { return std::make_shared<DashboardPinnedCustomBudgetIdsNotifier>(ref.watch(sharedPreferencesProvider)); },
    QStringLiteral("dashboardPinnedCustomBudgetIdsProvider")};

// _ids is read through the member because the parameter has been moved from; this relies on
// _preferences being declared first.
DashboardPinnedCustomBudgetIdsNotifier::DashboardPinnedCustomBudgetIdsNotifier(std::shared_ptr<Preferences> preferences)
    : _preferences(std::move(preferences)), _ids(_preferences->getStringList(kPreferenceKey).value_or(QStringList())) {}

void DashboardPinnedCustomBudgetIdsNotifier::removeStaleIds(const QSet<QString>& liveIds) {
    QStringList kept;
    for (const QString& id : _ids) {
        if (liveIds.contains(id)) kept.append(id);
    }
    // kept is a filtered copy, so an equal size means nothing was removed.
    if (kept.size() == _ids.size()) return;
    _ids = kept;
    // Listeners get the shorter list before it is stored, so they have it even when the write
    // below throws.
    emit stateChanged();
    if (!_preferences->setStringList(kPreferenceKey, _ids))
        throw Error(QStringLiteral("could not store ") + kPreferenceKey);
}

}  // namespace quillet
