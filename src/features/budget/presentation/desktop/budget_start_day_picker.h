#pragma once

#include <QPushButton>

#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;

namespace quillet {

// The tile that shows the cycle start day and opens the day grid. It holds
// no value of its own: the caller stores what it reports and sets it back.
class BudgetStartDayPicker : public QPushButton {
public:
    using OnChanged = std::function<void(int startDay, bool useLastDayOfMonth)>;

    BudgetStartDayPicker(int startDay, bool useLastDayOfMonth, OnChanged onChanged, QWidget* parent = nullptr);

    void setValue(int startDay, bool useLastDayOfMonth);
    QLabel* valueLabel() const { return _value; }
    // Opens the day grid; reports a pick after the grid has closed.
    QCoro::Task<void> showPickerSheet();

private:
    int _startDay;
    bool _useLastDayOfMonth;
    OnChanged _onChanged;
    QLabel* _value;
};

}  // namespace quillet
