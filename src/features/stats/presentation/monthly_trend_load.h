#pragma once

#include "base/result.h"
#include "features/stats/domain/monthly_trend_entity.h"

#include <QObject>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class MonthlyTrendService;
class ProviderContainer;

// The month's daily trend of the personal ledger, with the month before for
// comparison, as the monthly charts show it. Each chart holds its own; a
// load starts only when the year, the month or the page's refresh seed
// changes, so that a resize or a theme change repaints what is loaded.
class MonthlyTrendLoad : public QObject {
    Q_OBJECT
public:
    enum class State { loading, failed, empty, ready };

    explicit MonthlyTrendLoad(ProviderContainer& container, QObject* parent = nullptr);

    // Keeps the pending or finished load of an equal key; otherwise starts
    // one. True when it started one.
    bool update(int year, int month, int seed);

    State state() const;
    // The loaded trend; empty lists before it finished or after a failure.
    const MonthlyTrendEntity& trend() const { return _trend; }
    int loadedYear() const { return _loadedYear; }
    int loadedMonth() const { return _loadedMonth; }
    int loadedSeed() const { return _loadedSeed; }
    // Calls of the trend service so far.
    int loadStarts() const { return _loadStarts; }

Q_SIGNALS:
    void finished();

private:
    QCoro::Task<void> load(int year, int month, int generation);

    ProviderContainer& _container;
    int _loadedYear = 0;
    int _loadedMonth = 0;
    int _loadedSeed = -1;
    int _generation = 0;
    int _loadStarts = 0;
    bool _done = false;
    bool _failed = false;
    MonthlyTrendEntity _trend;
};

}  // namespace quillet
