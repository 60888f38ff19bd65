#pragma once

#include <QDate>
#include <QWidget>

class QLabel;
class QToolButton;

namespace quillet {

class ProviderContainer;

// "2026년 3월", "2026年3月" or "3/2026" by the interface language.
QString expenseTabMonthLabel(const QDate& month);

// The month selector of the expenses tab's shared view: previous and next
// month, the month shown and, away from the current month, a Today chip.
// It works on the selected month the calendar tab shares.
class ExpenseTabMonthSelector : public QWidget {
    Q_OBJECT
public:
    explicit ExpenseTabMonthSelector(ProviderContainer& container, QWidget* parent = nullptr);

    // Moves the selected month by a signed number of months.
    void changeMonth(int months);
    void goToToday();

    QLabel* monthLabel() const { return _label; }
    QToolButton* todayChip() const { return _today; }

private:
    void render();

    ProviderContainer& _container;
    QLabel* _label;
    QToolButton* _today;
};

}  // namespace quillet
