#pragma once

#include "features/budget/domain/custom_budget_period_spending.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class BudgetReportSource;

// The one spending breakdown the budget report keeps: per category and per
// day for one span. Each request is named by a key of scope, span,
// categories, expense data version and a reset generation; a key is asked
// for at most once (received, under way or failed) until the key changes or
// the slot is reset. Requests start on the next turn of the event loop,
// never while a page is being drawn, and a result whose key is no longer the
// one awaited is dropped.
class BudgetReportBreakdown : public QObject {
    Q_OBJECT
public:
    using SourceGetter = std::function<QCoro::Task<std::shared_ptr<BudgetReportSource>>()>;

    BudgetReportBreakdown(SourceGetter source, std::function<int()> dataVersion, QObject* parent = nullptr);

    // "base|<start>|<end>|<ids>|<data version>|r<generation>".
    QString keyFor(const QStringList& categoryIds, const QDateTime& end, const QString& scope,
                   const QDateTime& start) const;
    // Queues the request of that breakdown unless it is there, under way or failed.
    void ensure(const QStringList& categoryIds, const QDateTime& end, const QString& scope, const QDateTime& start);

    // The breakdown received under `key`, if that is the one held.
    const CustomBudgetPeriodSpending* spendingFor(const QString& key) const;
    bool hasFailed(const QString& key) const { return _failedKey == key; }
    // Nothing requested any more: a new generation, so every section asks again.
    void reset();
    // Forgets what is held and awaited, keeping the generation (another budget picked).
    void clear();
    int generation() const { return _generation; }

Q_SIGNALS:
    // A breakdown arrived or failed.
    void changed();

private:
    QCoro::Task<void> request(QString key, QStringList categoryIds, QDateTime start, QDateTime end);

    SourceGetter _source;
    std::function<int()> _dataVersion;
    std::optional<CustomBudgetPeriodSpending> _spending;
    QString _spendingKey;
    std::optional<QString> _loadingKey;
    std::optional<QString> _failedKey;
    int _generation = 0;
};

}  // namespace quillet
