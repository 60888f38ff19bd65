// The plainest reading of what a budget screen's days depend on, for the
// bare sides of the calendar and weekly list benches: each figure by one
// prepared query whose columns are read by type. The budget's start day and
// amount, the cycles over a window by the cycle rule, each cycle's budget
// (the current one while it holds now, else the history's last before its
// end), the live settings rows, and the rows of a span summed per local day.
#pragma once

#include "core/database/database.h"
#include "core/database/statement.h"
#include "features/budget/domain/budget_cycle_service.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace quillet::bench {

class BareBudgetFigures {
public:
    explicit BareBudgetFigures(Database& db)
        : _budget(db.prepare(QStringLiteral("SELECT monthly_budget, start_day, use_last_day_of_month FROM budgets "
                                            "WHERE deleted_at IS NULL ORDER BY id DESC LIMIT 1"))),
          _history(db.prepare(QStringLiteral("SELECT budget FROM budget_history WHERE created_at <= ? AND deleted_at IS NULL "
                                             "ORDER BY created_at DESC LIMIT 1"))),
          _settings(db.prepare(QStringLiteral(
              "SELECT included_category_ids, daily_seed_amount, rollover_enabled, effective_from, created_at "
              "FROM budget_period_settings WHERE deleted_at IS NULL ORDER BY effective_from, created_at"))),
          _rows(db.prepare(QStringLiteral("SELECT amount, date, categoryId, is_excluded_from_budget FROM expenses "
                                          "WHERE deleted_at IS NULL AND date >= ? AND date < ?"))) {}

    struct DaySums {
        double total = 0;
        double included = 0;
    };
    struct SettingsRow {
        QString categories;
        qint64 seed;
        bool rollover;
        QString effectiveFrom;
        QString createdAt;
    };

    // The cycles over `from` to `to` with their budgets.
    std::vector<std::pair<BudgetCycle, qint64>> cyclesWithBudgets(const QDateTime& from, const QDateTime& to, const QDateTime& now) {
        qint64 budget = 0;
        int startDay = 1;
        bool lastDay = false;
        if (_budget.step()) {
            budget = _budget.columnInt64(0);
            startDay = int(_budget.columnInt64(1));
            lastDay = _budget.columnInt64(2) == 1;
        }
        _budget.reset();
        std::vector<std::pair<BudgetCycle, qint64>> cycles;
        for (BudgetCycle cycle = BudgetCycleService::cycleContaining(from, startDay, lastDay); cycle.start <= to;
             cycle = BudgetCycleService::cycleContaining(cycle.end.addMSecs(1), startDay, lastDay)) {
            qint64 cycleBudget = budget;
            if (!cycle.contains(now)) {
                _history.bindAll({cycle.end.toString(Qt::ISODateWithMs)});
                if (_history.step()) cycleBudget = _history.columnInt64(0);
                _history.reset();
            }
            cycles.emplace_back(cycle, cycleBudget);
        }
        return cycles;
    }

    std::vector<SettingsRow> settingsRows() {
        std::vector<SettingsRow> rows;
        while (_settings.step())
            rows.push_back({_settings.columnText(0), _settings.columnInt64(1), _settings.columnInt64(2) == 1,
                            _settings.columnText(3), _settings.columnText(4)});
        _settings.reset();
        return rows;
    }

    // Every expense from `fromMs` up to `toMs`, summed per local day: all of
    // them, and those not excluded from the budget.
    QHash<QDate, DaySums> daySums(qint64 fromMs, qint64 toMs) {
        QHash<QDate, DaySums> perDay;
        _rows.bindAll({fromMs, toMs});
        while (_rows.step()) {
            const double amount = _rows.columnDouble(0);
            const QString category = _rows.columnText(2);
            DaySums& day = perDay[QDateTime::fromMSecsSinceEpoch(_rows.columnInt64(1)).date()];
            day.total += amount;
            if (_rows.columnInt64(3) != 1 && !category.isEmpty()) day.included += amount;
        }
        _rows.reset();
        return perDay;
    }

private:
    Statement _budget;
    Statement _history;
    Statement _settings;
    Statement _rows;
};

}  // namespace quillet::bench
