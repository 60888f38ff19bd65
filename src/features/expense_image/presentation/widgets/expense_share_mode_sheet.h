#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet {

enum class ExpenseShareMode { imageOnly, withInfo };

// Asks how a viewed receipt is shared: the picture alone, or with the
// expense's details stamped on it. Dismissing it answers nothing.
class ExpenseShareModeSheet : public QDialog {
public:
    explicit ExpenseShareModeSheet(QWidget* parent = nullptr);

    static QCoro::Task<std::optional<ExpenseShareMode>> ask(QWidget* parent);
    std::optional<ExpenseShareMode> answer() const { return _answer; }

private:
    std::optional<ExpenseShareMode> _answer;
};

}  // namespace quillet
