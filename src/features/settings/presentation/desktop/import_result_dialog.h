#pragma once

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

struct ImportResult;

// What an import did: its title by success, the summary, the split between
// expenses and incomes, the notices and the first errors. Undo is offered
// only for a success that recorded what it saved.
class ImportResultDialog {
public:
    static constexpr int kShownErrors = 5;

    static bool offersUndo(const ImportResult& result);
    // True when Undo closed it; false for Confirm, a click beside it or Escape.
    static QCoro::Task<bool> show(QWidget* context, const ImportResult& result);
};

}  // namespace quillet
