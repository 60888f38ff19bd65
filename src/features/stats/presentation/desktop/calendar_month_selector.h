#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace quillet {

// The month selector of a shared ledger's statistics: previous month, the
// month shown, next month. It only reports a step; its owner keeps the month.
class CalendarMonthSelector : public QWidget {
public:
    using OnChanged = std::function<void(int year, int month)>;

    CalendarMonthSelector(int year, int month, OnChanged onChanged, QWidget* parent = nullptr);

    void setMonth(int year, int month);
    void step(int months);
    QLabel* label() const { return _label; }
    QToolButton* previousButton() const { return _previous; }
    QToolButton* nextButton() const { return _next; }

private:
    int _year;
    int _month;
    OnChanged _onChanged;
    QLabel* _label;
    QToolButton* _previous;
    QToolButton* _next;
};

}  // namespace quillet
