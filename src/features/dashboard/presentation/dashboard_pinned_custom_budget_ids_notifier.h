#pragma once

#include "platform/state/provider.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

namespace quillet {

class Preferences;

// The custom budgets pinned as home-dashboard cards, in pin order, kept in
// the preferences.
class DashboardPinnedCustomBudgetIdsNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString kPreferenceKey = QStringLiteral("dashboard_pinned_custom_budget_cards");

    explicit DashboardPinnedCustomBudgetIdsNotifier(std::shared_ptr<Preferences> preferences);

    const QStringList& state() const { return _ids; }
    // Keeps, in order, the pinned ids that `liveIds` holds and stores the
    // shorter list; changes nothing when every pin is live. Throws when
    // the preferences file cannot be written.
    void removeStaleIds(const QSet<QString>& liveIds);

Q_SIGNALS:
    void stateChanged();

private:
    std::shared_ptr<Preferences> _preferences;
    QStringList _ids;
};

extern const Provider<DashboardPinnedCustomBudgetIdsNotifier> dashboardPinnedCustomBudgetIdsProvider;

}  // namespace quillet
