#pragma once

#include "widgets/sheet_frame.h"

#include <optional>
#include <utility>

class QPushButton;

namespace quillet {

// The grid of the 31 days and "Last" from which the cycle start day is
// picked. A pick closes the sheet with (day, last-day flag); "Last" gives
// (31, true).
class BudgetStartDaySheet : public SheetFrame {
public:
    using Choice = std::pair<int, bool>;

    BudgetStartDaySheet(int startDay, bool useLastDayOfMonth, QWidget* parent = nullptr);

    // The pick, none when the sheet was closed otherwise.
    static QCoro::Task<std::optional<Choice>> pick(QWidget* parent, int startDay, bool useLastDayOfMonth);

    // Cells 1 to 31 are the days, 32 is "Last".
    QPushButton* cell(int number) const;
    const std::optional<Choice>& result() const { return _choice; }

private:
    std::optional<Choice> _choice;
};

}  // namespace quillet
