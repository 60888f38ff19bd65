#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace quillet {

// The month selector of a shared ledger's statistics: previous month, the
// month shown in a bordered box (with a "Today" chip off the current
// month), next month up to the current one. It only reports the month
// picked; its owner keeps the month and hands it back through setMonth.
class CalendarMonthSelector : public QWidget {
public:
    using OnChanged = std::function<void(int year, int month)>;

    CalendarMonthSelector(int year, int month, OnChanged onChanged, QWidget* parent = nullptr);

    void setMonth(int year, int month);
    // Reports the month `months` away from the one shown.
    void step(int months);
    QLabel* label() const { return _label; }
    QToolButton* previousButton() const { return _previous; }
    QToolButton* nextButton() const { return _next; }
    QToolButton* todayChip() const { return _today; }

private:
    int _year;
    int _month;
    OnChanged _onChanged;
    QLabel* _label;
    QToolButton* _previous;
    QToolButton* _next;
    QToolButton* _today;
};

}  // namespace quillet
