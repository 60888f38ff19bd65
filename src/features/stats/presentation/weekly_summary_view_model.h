#pragma once

#include "features/stats/presentation/weekly_summary_ui_state.h"

#include <QDateTime>
#include <QObject>

#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class WeeklySummaryService;

// Holds the week shown (its Monday, the anchor) and its state. It does not
// watch the data version: what it shows changes only through intents. Each
// load takes a generation and only the latest sets the state, so quick
// steps never end on an older week.
class WeeklySummaryViewModel : public QObject {
    Q_OBJECT
public:
    // Starts loading the current week at once.
    explicit WeeklySummaryViewModel(std::shared_ptr<WeeklySummaryService> service, QObject* parent = nullptr);
    ~WeeklySummaryViewModel() override;

    const WeeklySummaryUiState& state() const { return _state; }
    const QDateTime& anchor() const { return _anchor; }

    // Completes when the intent's loading is done.
    QCoro::Task<void> onIntent(WeeklySummaryIntent intent);
    // The same, started without waiting (for screens).
    void send(const WeeklySummaryIntent& intent);

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> openDay(int dayIndex, QDateTime date);
    bool anchorWeekHasEnded() const;
    void setState(WeeklySummaryUiState state);

    std::shared_ptr<WeeklySummaryService> _service;
    QDateTime _anchor;
    WeeklySummaryUiState _state;
    quint64 _loadGeneration = 0;
    quint64 _sheetGeneration = 0;  // taps and closes: the last one decides
};

}  // namespace quillet
