#pragma once

#include "base/result.h"
#include "features/stats/domain/monthly_trend_entity.h"
#include "platform/state/async_value.h"
#include "platform/state/provider_container.h"

#include <QObject>

#include <optional>

namespace quillet {

struct MonthlyExpenseFigures;

// The month's daily trend of the personal ledger, with the month before for
// comparison, as the monthly charts show it, from the month's snapshot
// (monthlyExpenseFiguresProvider) that the body's charts share. A load
// starts only when the year, the month or the page's refresh seed changes,
// so that a resize or a theme change repaints what is loaded.
class MonthlyTrendLoad : public QObject {
    Q_OBJECT
public:
    enum class State { loading, failed, empty, ready };

    explicit MonthlyTrendLoad(ProviderContainer& container, QObject* parent = nullptr);
    ~MonthlyTrendLoad() override;

    // Keeps the pending or finished load of an equal key; otherwise starts
    // one. True when what is shown changes now: a load of another month is
    // pending, or it found other days than those shown. A reload of the
    // month shown keeps its days meanwhile; `finished` follows a pending
    // load once it found other days (or another state) than those shown.
    bool update(int year, int month, int seed);

    // Loading until the load asked for has settled.
    State state() const;
    // What the card shows: the settled state, kept while a reload of the
    // same month runs; loading while another month's days are awaited.
    State shownState() const;
    // The shown trend; empty lists before it finished or after a failure.
    const MonthlyTrendEntity& trend() const { return _trend; }
    int loadedYear() const { return _loadedYear; }
    int loadedMonth() const { return _loadedMonth; }
    int loadedSeed() const { return _loadedSeed; }
    // Loads started so far.
    int loadStarts() const { return _loadStarts; }

Q_SIGNALS:
    void finished();

private:
    // True when it settled the pending load.
    bool take(const AsyncValue<std::shared_ptr<const MonthlyExpenseFigures>>& value);

    ProviderContainer& _container;
    Subscription _subscription;
    int _loadedYear = 0;
    int _loadedMonth = 0;
    int _loadedSeed = -1;
    int _loadStarts = 0;
    bool _done = false;
    // A reload of the month shown is pending: the days shown stay.
    bool _refreshing = false;
    bool _failed = false;
    // Whether the last settled load changed what is shown.
    bool _changedShown = false;
    MonthlyTrendEntity _trend;
};

}  // namespace quillet
