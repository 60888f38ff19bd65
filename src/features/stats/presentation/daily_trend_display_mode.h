#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace quillet {

class Preferences;

// Whether the month's daily trend chart shows each day's spending or the
// running sum. It starts in the daily mode so that the first frame never
// waits for the store; the stored mode follows on the next turn.
class DailyTrendDisplayMode : public QObject {
    Q_OBJECT
public:
    explicit DailyTrendDisplayMode(std::shared_ptr<Preferences> preferences, QObject* parent = nullptr);

    bool cumulative() const { return _cumulative; }
    // Reads the stored mode after the current event; a stored mode that
    // differs wins, unless the chart is gone by then.
    void restoreLater();
    // The user's switch: stores the new mode and logs it; the same mode again does nothing.
    void toggleCumulative(bool cumulative);

    static inline const QString kPreferenceKey = QStringLiteral("desktop_stats_daily_trend_cumulative");

Q_SIGNALS:
    void modeChanged(bool cumulative);

private:
    std::shared_ptr<Preferences> _preferences;
    bool _cumulative = false;
};

}  // namespace quillet
