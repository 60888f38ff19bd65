#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace quillet {

// The bar above a ledger month: the month's total, the number of entries on
// the same baseline, and the caller's control at the end.
class LedgerMonthSummaryBar : public QWidget {
public:
    LedgerMonthSummaryBar(qint64 total, int count, const std::function<QString(qint64)>& formatAmount, QWidget* trailing,
                          QWidget* parent = nullptr);

    QLabel* totalLabel() const { return _total; }
    QLabel* countLabel() const { return _count; }

    // "3건", "3件", "3 entries".
    static QString countText(int count);

private:
    QLabel* _total;
    QLabel* _count;
};

}  // namespace quillet
