#pragma once

#include "base/shared_task.h"
#include "features/budget/domain/budget_cycle.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/category_analysis_entity.h"
#include "platform/state/provider_container.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace quillet {

// Loads the category analysis of one calendar month of a ledger and keeps it
// current. A visible load clears what is shown and shows progress; a quiet
// reload after a data change keeps the old analysis on screen and is shared
// by every request made while it runs. Each load takes a generation, and
// only the newest one touches the state, so a late answer for an earlier
// month is dropped. A failed quiet reload gets one retry a second later,
// re-armed only by a success.
class MonthlyReportLoader : public QObject {
    Q_OBJECT
public:
    MonthlyReportLoader(ProviderContainer& container, QDateTime month, LedgerRef ledger, QObject* parent = nullptr);

    // The first visible load, and the watch on the data version.
    void start();
    // Completes when the load it started or joined has finished.
    QCoro::Task<void> loadReview(bool showLoading = true);
    // Another month of the same view: a visible load unless it is the same day.
    void setMonth(const QDateTime& month);
    // Forgets the month loaded last, so that the next request reloads, quietly.
    QCoro::Task<void> reloadQuietly();
    // The error view's Retry: the same, with visible progress.
    QCoro::Task<void> retry();
    // What a refresh gesture does: a sync for the personal ledger, a new
    // statistics source for a shared one, then a quiet reload.
    QCoro::Task<void> refresh();

    const QDateTime& month() const { return _month; }
    const LedgerRef& ledger() const { return _ledger; }
    const std::optional<CategoryAnalysisEntity>& review() const { return _review; }
    bool isLoading() const { return _loading; }
    const std::optional<QString>& errorText() const { return _errorText; }
    int selectedYear() const { return _selectedYear; }
    void setSelectedYear(int year) { _selectedYear = year; }
    int loadGeneration() const { return _loadGeneration; }
    bool isRetryScheduled() const { return _retryScheduled; }
    int loadedVersion() const { return _loadedVersion; }
    const std::optional<BudgetCycle>& shownCycle() const { return _shownCycle; }
    // The month section's "viewed" event goes out once per month.
    bool takeMonthSectionView();

signals:
    void changed();

private:
    QCoro::Task<void> loadReviewBody(int version, bool quiet, int generation);
    QCoro::Task<bool> quietLoad(int version, int generation, int id);
    bool isStaleLoad(int generation) const;
    void scheduleSilentRetry();
    void quietFailure(const QString& message);
    void catchUpWithDataVersion();

    ProviderContainer& _container;
    QDateTime _month;
    LedgerRef _ledger;
    int _selectedYear = 0;
    std::optional<CategoryAnalysisEntity> _review;
    bool _loading = true;
    std::optional<QString> _errorText;
    std::optional<QDateTime> _lastLoadedMonth;
    int _loadedVersion = 0;
    std::optional<SharedTask<bool>> _quietInFlight;
    int _quietInFlightId = 0;
    bool _retryScheduled = false;
    int _loadGeneration = 0;
    bool _monthSectionLogged = false;
    std::optional<BudgetCycle> _shownCycle;
    bool _started = false;
};

}  // namespace quillet
