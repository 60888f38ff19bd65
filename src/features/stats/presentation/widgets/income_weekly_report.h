#pragma once

#include "features/budget/domain/budget_cycle.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "features/stats/domain/income_week.h"

#include <QRectF>
#include <QWidget>

#include <memory>

namespace quillet {

class CurrencyFormatter;
class Navigator;

// The incomes of a month week by week, Monday to Sunday, each with a bar
// against the best week; a row opens the income search of its days.
class IncomeWeeklyReport : public QWidget {
public:
    IncomeWeeklyReport(std::shared_ptr<const CurrencyFormatter> formatter, Navigator* navigator = nullptr, QWidget* parent = nullptr);

    void setReport(const BudgetCycle& cycle, const QList<Income>& incomes, const LedgerRef& ledger);
    const QList<IncomeWeek>& weeks() const { return _weeks; }
    // The filled share of a week's bar, 0 to 1.
    double barFraction(int index) const;
    QRectF rowArea(int index) const;
    // The income search of a week's days inside the cycle.
    QString weekSearchLink(int index) const;
    static QString weekLabel(int index);
    static QString spanText(const IncomeWeek& week);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double rowHeight() const;

    std::shared_ptr<const CurrencyFormatter> _formatter;
    Navigator* _navigator;
    LedgerRef _ledger;
    QList<IncomeWeek> _weeks;
    qint64 _largest = 0;
    int _focused = 0;
};

}  // namespace quillet
