/*
 * Works out the amounts, dates and group id of an instalment series in whole units and local time,
 * keeping no state between calls.
 */
#include "features/expense/domain/installment_calculator.h"

#include "platform/clock/clock.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <cmath>

namespace quillet {

QList<qint64> InstallmentCalculator::getInstallmentAmounts(qint64 total, qint64 months) {
    if (months <= 1) return {total};
    const auto base = qint64(std::floor(double(total) / double(months)));
    QList<qint64> amounts(months, base);
    // Taking the last payment by subtraction keeps the sum exact: 10000 over 3 months gives 3333,
    // 3333 and 3334.
    amounts.last() = total - (months - 1) * base;
    return amounts;
}

qint64 InstallmentCalculator::paymentDate(qint64 startMs, int offset) {
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs);
    // Counted from the start, not from the previous payment, so 31 January gives 28 February and
    // then 31 March again.
    const QDate first = start.date().addMonths(offset);  // clamps to the month's last day
    const QTime time = start.time();
    return QDateTime(first, QTime(time.hour(), time.minute(), time.second())).toMSecsSinceEpoch();
}

QString InstallmentCalculator::newGroupId() {
    return QStringLiteral("inst_%1_%2")
        .arg(Clock::current().nowMillisecondsSinceEpoch())
        .arg(QRandomGenerator::global()->bounded(10000));
}

}  // namespace quillet
