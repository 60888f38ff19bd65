#pragma once

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

// The two questions before the expense data is reset: what goes, then a
// last confirmation. Dismissing either answers no.
class ExpenseResetDialogs {
public:
    // True only when Continue and then Delete were chosen.
    static QCoro::Task<bool> ask(QWidget* context);
};

}  // namespace quillet
