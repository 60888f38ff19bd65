#pragma once

#include "core/shell/shell_providers.h"

#include <QObject>

#include <qcoro/qcorotask.h>

namespace quillet {

// Whether statistics compare with the previous period; remembered across
// starts under "stats_compare_toggle".
class CompareToggleNotifier : public QObject {
    Q_OBJECT
public:
    explicit CompareToggleNotifier(std::shared_ptr<Preferences> preferences);

    bool state() const { return _state; }
    // Flips the switch at once (listeners see it immediately), then stores it.
    QCoro::Task<void> toggle();

    static inline const QString kPreferenceKey = QStringLiteral("stats_compare_toggle");

Q_SIGNALS:
    void stateChanged(bool compare);

private:
    std::shared_ptr<Preferences> _preferences;
    bool _state = false;
};

inline const Provider<CompareToggleNotifier> compareToggleProvider{
    [](Ref& ref) { return std::make_shared<CompareToggleNotifier>(ref.watch(sharedPreferencesProvider)); },
    QStringLiteral("compareToggleProvider")};

}  // namespace quillet
