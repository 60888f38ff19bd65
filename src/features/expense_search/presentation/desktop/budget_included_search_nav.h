#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/shared_ledger/domain/ledger_ref.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quillet {

class BudgetRepository;
class ProviderContainer;

// How budget screens open the expense search on what a budget counts: the
// personal ledger takes the categories its budget settings included at the
// time, a shared ledger the ids its screen passes.
class BudgetIncludedSearchNav {
public:
    // Searches the cycle from its start to the earlier of its end and the end
    // of today. Pushes nothing when `context` is gone by then.
    static QCoro::Task<> open(QWidget* context, ProviderContainer& container, BudgetCycle cycle,
                              std::optional<QStringList> categoryIds, LedgerRef ledger);
    // Searches today.
    static QCoro::Task<> openToday(QWidget* context, ProviderContainer& container, std::optional<QStringList> categoryIds,
                                   LedgerRef ledger);

    static QString buildCycleSearchUrl(const BudgetCycle& cycle, const std::optional<QStringList>& categoryIds,
                                       const LedgerRef& ledger, const QDateTime& now);
    static QString buildTodaySearchUrl(const std::optional<QStringList>& categoryIds, const LedgerRef& ledger,
                                       const QDateTime& now);

private:
    // The included ids in effect at `at`, sorted; none means every category
    // (also when the settings cannot be read).
    static std::optional<QStringList> loadIncludedCategoryIds(BudgetRepository& repository, const QDateTime& at);
    static std::optional<QStringList> normalize(const std::optional<QStringList>& categoryIds);
    static std::optional<QStringList> categoryIdsFor(ProviderContainer& container, const LedgerRef& ledger,
                                                     const std::optional<QStringList>& given, const QDateTime& at);
    static QString categoryAndLedgerQuery(const std::optional<QStringList>& categoryIds, const LedgerRef& ledger);
    static void push(QWidget* context, const QString& location);
};

// The budget report's settings link on the personal ledger. Budget settings
// are not opened from there on the desktop, so the tap is only logged.
QCoro::Task<> openBasicBudgetSettings();

}  // namespace quillet
