#include "features/budget/presentation/budget_report_breakdown.h"

#include "base/fire_and_forget.h"
#include "features/budget/domain/budget_report_source.h"
#include "features/budget/presentation/budget_report_links.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace quillet {

BudgetReportBreakdown::BudgetReportBreakdown(SourceGetter source, std::function<int()> dataVersion, QObject* parent)
    : QObject(parent), _source(std::move(source)), _dataVersion(std::move(dataVersion)) {}

QString BudgetReportBreakdown::keyFor(const QStringList& categoryIds, const QDateTime& end, const QString& scope,
                                      const QDateTime& start) const {
    return QStringList{scope,
                       reportIsoText(start),
                       reportIsoText(end),
                       categoryIds.join(QLatin1Char(',')),
                       QString::number(_dataVersion()),
                       QStringLiteral("r") + QString::number(_generation)}
        .join(QLatin1Char('|'));
}

void BudgetReportBreakdown::ensure(const QStringList& categoryIds, const QDateTime& end, const QString& scope,
                                   const QDateTime& start) {
    const QString key = keyFor(categoryIds, end, scope, start);
    if ((_spending && _spendingKey == key) || _loadingKey == key || _failedKey == key) return;
    _loadingKey = key;
    QTimer::singleShot(0, this, [this, key, categoryIds, start, end] {
        fireAndForget(request(key, categoryIds, start, end), QStringLiteral("[BudgetReport]"));
    });
}

QCoro::Task<void> BudgetReportBreakdown::request(QString key, QStringList categoryIds, QDateTime start, QDateTime end) {
    if (_loadingKey != key) co_return;  // reset before it started
    QPointer<BudgetReportBreakdown> alive(this);
    std::shared_ptr<BudgetReportSource> source = co_await _source();
    if (!alive || _loadingKey != key) co_return;
    Result<CustomBudgetPeriodSpending> result = co_await source->getPeriodSpending(categoryIds, start, end);
    if (!alive || _loadingKey != key) co_return;
    _loadingKey.reset();
    if (result.isSuccess()) {
        _spending = result.value();
        _spendingKey = key;
    } else {
        _failedKey = key;
    }
    Q_EMIT changed();
}

const CustomBudgetPeriodSpending* BudgetReportBreakdown::spendingFor(const QString& key) const {
    return _spending && _spendingKey == key ? &*_spending : nullptr;
}

void BudgetReportBreakdown::reset() {
    ++_generation;
    clear();
}

void BudgetReportBreakdown::clear() {
    _spending.reset();
    _spendingKey.clear();
    _loadingKey.reset();
    _failedKey.reset();
}

}  // namespace quillet
