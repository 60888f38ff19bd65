#pragma once

#include <QWidget>

#include <optional>

class QPushButton;

namespace quillet {

class ExpenseSaveButtonLabel;

// The row under the entry form: the save button and, while a shared expense
// is edited, a red outlined Delete button before it (the save button then
// twice as wide). While a move is pending the save button reads "Move" over
// the target ledger's name.
class EntrySaveActions : public QWidget {
public:
    // Takes `saveButton` into the row.
    EntrySaveActions(QPushButton* saveButton, QWidget* parent = nullptr);

    QPushButton* deleteButton() const { return _delete; }
    // After the screen has set the save button's own text and state.
    void render(bool showDelete, bool deleteEnabled, bool busy, const std::optional<QString>& moveTarget);

private:
    QPushButton* _save;
    QPushButton* _delete;
    ExpenseSaveButtonLabel* _moveLabel = nullptr;
    std::optional<QString> _shownTarget;
};

}  // namespace quillet
