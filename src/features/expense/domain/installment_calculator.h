#pragma once

#include <QList>
#include <QString>

namespace quillet {

// The arithmetic of an instalment series.
class InstallmentCalculator {
public:
    // `total` split into `months` payments of ⌊total ÷ months⌋, the remainder
    // on the last one; one payment of the total for months ≤ 1.
    static QList<qint64> getInstallmentAmounts(qint64 total, qint64 months);

    // The date of the payment `offset` months after `startMs`: the same day of
    // the month (the month's last day when it is shorter) and the same time
    // to the second; the milliseconds are dropped.
    static qint64 paymentDate(qint64 startMs, int offset);

    // "inst_" + milliseconds since the epoch + "_" + a random number 0-9999.
    static QString newGroupId();
};

}  // namespace quillet
