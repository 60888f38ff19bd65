/*
 * Gathers a small JSON map about the budget setup and trims such maps to plain, short entries.
 * collect runs its blocks in order, each writing into a map of its own that is merged into the
 * result only if the time limit still holds. The budget block leaves its entity in a shared local
 * that the cycle block reads later, so their order must stay. Errors inside a block are logged and
 * its name noted, and the remaining blocks still run; passing the time limit ends the loop.
 */
#include "features/feedback/data/feedback_diagnostics.h"

#include "base/log.h"
#include "features/budget/data/budget_period_settings_data_source.h"
#include "features/budget/data/budget_repository_impl.h"
#include "features/budget/data/custom_budget_data_source.h"
#include "features/budget/domain/budget_cycle_service.h"
#include "features/budget/domain/budget_period_resolver.h"
#include "platform/clock/clock.h"

#include <QStringList>

#include <algorithm>
#include <memory>

namespace quillet {

namespace {

QString budgetModeWire(BudgetMode mode) {
    switch (mode) {
    // The wire words differ from the enumerator names: dailyFixed goes out as "daily". The return
    // after the switch covers a value outside the enum.
    case BudgetMode::monthly: return QStringLiteral("monthly");
    case BudgetMode::dailyFixed: return QStringLiteral("daily");
    case BudgetMode::dailyCumulative: return QStringLiteral("daily_cumulative");
    }
    return QStringLiteral("monthly");
}

// One block: its name for "failed_blocks", its words for the log line and the
// work, which writes into the map it is handed.
struct DiagnosticsBlock {
    QString name;
    QString words;
    std::function<void(Json&)> run;
};

}  // namespace

QString FeedbackDiagnostics::amountBucket(qint64 amount) {
    if (amount < 0) return QStringLiteral("negative");
    if (amount == 0) return QStringLiteral("0");
    // The checks ascend, so each needs only its upper bound, which belongs to the next bucket:
    // 99999 gives "1-100k", 100000 gives "100k-500k".
    if (amount < 100000) return QStringLiteral("1-100k");
    if (amount < 500000) return QStringLiteral("100k-500k");
    if (amount < 1000000) return QStringLiteral("500k-1m");
    if (amount < 3000000) return QStringLiteral("1m-3m");
    if (amount < 5000000) return QStringLiteral("3m-5m");
    if (amount < 10000000) return QStringLiteral("5m-10m");
    return QStringLiteral("10m+");
}

FeedbackDiagnostics::Sources FeedbackDiagnostics::localSources() {
    // Each function below shares ownership of its source, which therefore lives on after this
    // method returns.
    auto budgets = std::make_shared<BudgetRepositoryImpl>();
    auto settings = std::make_shared<BudgetPeriodSettingsDataSource>();
    auto customBudgets = std::make_shared<CustomBudgetDataSource>();
    return Sources{[budgets] { return budgets->getCurrent(); }, [settings] { return settings->getAllAsc(); },
                   [customBudgets] { return int(customBudgets->getAll().size()); }};
}

QCoro::Task<Json> FeedbackDiagnostics::collect() { return collect(localSources()); }

QCoro::Task<Json> FeedbackDiagnostics::collect(Sources sources) {
    Clock& clock = Clock::current();
    const qint64 startedMs = clock.nowMillisecondsSinceEpoch();
    const QDateTime now = clock.now();
    Json map = Json::object();
    map["schema_version"] = 1;
    QStringList failed;
    std::optional<BudgetEntity> budget;

    const std::vector<DiagnosticsBlock> blocks = {
        {QStringLiteral("budget"), QStringLiteral("budget failed"),
         [&](Json& out) {
             const Result<std::optional<BudgetEntity>> current = sources.currentBudget();
             // A failed result counts as no budget and is not named in "failed_blocks"; only an
             // exception is.
             budget = current.isSuccess() ? current.value() : std::nullopt;
             out["has_budget"] = budget && budget->monthlyBudget && *budget->monthlyBudget > 0;
             if (!budget) return;
             out["budget_start_day"] = budget->startDay;
             out["use_last_day_of_month"] = budget->useLastDayOfMonth;
             // Written for zero or less too: a budget of 0 gives has_budget false and the bucket
             // "0".
             if (budget->monthlyBudget) out["monthly_budget_bucket"] = toStd(amountBucket(*budget->monthlyBudget));
         }},
        {QStringLiteral("budget_mode"), QStringLiteral("budget mode failed"),
         [&](Json& out) {
             const std::optional<BudgetPeriodSettingsEntity> row =
                 BudgetPeriodResolver::settingsAt(now, sources.periodSettingsAsc());
             const BudgetMode mode = row ? row->mode() : BudgetMode::monthly;
             out["budget_mode"] = toStd(budgetModeWire(mode));
             // A mode other than monthly can only come from a row, so row is set wherever it is
             // dereferenced here.
             if (mode != BudgetMode::monthly && row->dailySeedAmount && *row->dailySeedAmount > 0)
                 out["daily_seed_bucket"] = toStd(amountBucket(*row->dailySeedAmount));
             // 0 stands for no settings row and for no category filter as well as for an empty
             // one.
             out["budget_category_filter_count"] = row && row->includedCategoryIds ? int(row->includedCategoryIds->size()) : 0;
         }},
        {QStringLiteral("cycle"), QStringLiteral("cycle failed"),
         [&](Json& out) {
             // Also the case when the budget block threw while reading: the cycle keys are then
             // left out, and this block is not counted as failed.
             if (!budget) return;
             const BudgetCycle cycle = BudgetCycleService::cycleContaining(now, budget->startDay, budget->useLastDayOfMonth);
             out["cycle_total_days"] = cycle.totalDays();
             out["cycle_remaining_days"] = BudgetCycleService::remainingDays(now.date(), cycle);
         }},
        {QStringLiteral("custom_budget"), QStringLiteral("custom budget failed"),
         [&](Json& out) { out["custom_budget_count"] = sources.customBudgetCount(); }},
    };

    // The reads are synchronous: the limit is checked after each block, and
    // a block that ended past it adds nothing.
    try {
        for (const DiagnosticsBlock& block : blocks) {
            // A separate map lets a block that ended too late be dropped whole.
            Json written = Json::object();
            bool blockFailed = false;
            try {
                block.run(written);
            } catch (const std::exception& error) {
                // Past the limit only the timeout below is logged, not the block's own error as
                // well.
                if (clock.nowMillisecondsSinceEpoch() - startedMs <= kTimeLimitMs)
                    log::warning(u"FeedbackDiagnostics", block.words + QStringLiteral(": ") + messageOf(error));
                blockFailed = true;
            } catch (...) {
                if (clock.nowMillisecondsSinceEpoch() - startedMs <= kTimeLimitMs)
                    log::warning(u"FeedbackDiagnostics", block.words + QStringLiteral(": unknown error"));
                blockFailed = true;
            }
            // Exactly 2000 ms still passes. After that, earlier blocks keep their entries, this
            // block's name is not added even if it threw, and later blocks do not run.
            if (clock.nowMillisecondsSinceEpoch() - startedMs > kTimeLimitMs) {
                log::warning(u"FeedbackDiagnostics",
                             QStringLiteral("collect aborted: time limit of %1 ms passed").arg(kTimeLimitMs));
                failed << QStringLiteral("timeout_or_fatal");
                break;
            }
            if (blockFailed) failed << block.name;
            // What a failing block wrote before it threw is kept too.
            for (auto it = written.begin(); it != written.end(); ++it) map[it.key()] = it.value();
        }
    } catch (const std::exception& error) {
        log::warning(u"FeedbackDiagnostics", QStringLiteral("collect aborted: ") + messageOf(error));
        failed << QStringLiteral("timeout_or_fatal");
    }

    failed.removeDuplicates();
    // Sorted, so the text does not depend on block order: failures in cycle and budget_mode give
    // "budget_mode,cycle".
    std::sort(failed.begin(), failed.end());
    map["failed_blocks"] = failed.isEmpty() ? std::string("none") : toStd(failed.join(QLatin1Char(',')));
    co_return map;
}

Json FeedbackDiagnostics::sanitize(const Json& map) {
    Json clean = Json::object();
    if (!map.is_object()) return clean;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // Counts the entries kept, not those seen: fractions, nulls, arrays and nested objects are
        // dropped without using up a place.
        if (int(clean.size()) >= kMaxEntries) break;
        const Json& value = it.value();
        if (value.is_boolean() || value.is_number_integer()) {
            clean[it.key()] = value;
        } else if (value.is_string()) {
            // Cut as a QString, so the 120 are UTF-16 units and not bytes of UTF-8.
            clean[it.key()] = toStd(fromStd(value.get<std::string>()).left(kMaxTextLength));
        }
    }
    return clean;
}

}  // namespace quillet
