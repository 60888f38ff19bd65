/*
 * Keeps the chart's mode and signals each change of it. Restoring and toggling both set the mode
 * before they emit, so a listener that reads cumulative() gets the new value. Only a toggle writes
 * to the preferences and logs.
 */
#include "features/stats/presentation/daily_trend_display_mode.h"

#include "platform/prefs/preferences.h"
#include "services/analytics/analytics_service.h"

#include <QMetaObject>

namespace quillet {

DailyTrendDisplayMode::DailyTrendDisplayMode(std::shared_ptr<Preferences> preferences, QObject* parent)
    : QObject(parent), _preferences(std::move(preferences)) {}

void DailyTrendDisplayMode::restoreLater() {
    // Queued on this object: a chart destroyed before then never switches.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!_preferences) return;
            const std::optional<bool> stored = _preferences->getBool(kPreferenceKey);
            // With nothing stored, or the mode already shown, no signal is sent and the chart need
            // not redraw.
            if (!stored || *stored == _cumulative) return;
            _cumulative = *stored;
            emit modeChanged(_cumulative);
        },
        Qt::QueuedConnection);
}

void DailyTrendDisplayMode::toggleCumulative(bool cumulative) {
    if (cumulative == _cumulative) return;
    _cumulative = cumulative;
    emit modeChanged(_cumulative);
    // Without preferences the switch still works, but it is not stored.
    if (_preferences) _preferences->setBool(kPreferenceKey, _cumulative);
    AnalyticsService::instance().logStatsChartViewModeChanged(_cumulative ? QStringLiteral("cumulative") : QStringLiteral("daily"));
}

}  // namespace quillet
