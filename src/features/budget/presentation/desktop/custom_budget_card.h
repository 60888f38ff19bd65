#pragma once

#include "features/budget/presentation/custom_budget_settings_state.h"

#include <QColor>
#include <QFrame>

#include <functional>

namespace quillet {

class CurrencyFormatter;

// The colour of a custom budget's bar: red from a usage rate of 1 (an
// infinite rate counts as 1), orange from 0.8, else the primary colour.
QColor customBudgetProgressColour(double usageRate);

// A thin rounded bar filled to a fraction in one colour over a 20 % track.
class BudgetProgressBar : public QWidget {
    Q_OBJECT
public:
    BudgetProgressBar(double fraction, QColor colour, int height, QWidget* parent = nullptr);
    double fraction() const { return _fraction; }
    const QColor& colour() const { return _colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double _fraction;
    QColor _colour;
};

// The card of one custom budget: icon, name, period, amount with carry-over,
// and, while a period runs, the progress bar with what is left or over.
// A click anywhere runs the click action.
class CustomBudgetCard : public QFrame {
public:
    CustomBudgetCard(const CustomBudgetListItem& item, const CurrencyFormatter& formatter, std::function<void()> onClick,
                     QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> _onClick;
};

}  // namespace quillet
