#pragma once

#include "widgets/sheet_frame.h"

#include <optional>

class QPushButton;

namespace quillet {

// The sheet that asks how a separate ledger is added: created anew or
// joined with an invite code. Closing it otherwise gives no choice.
class AddSharedLedgerSheet : public SheetFrame {
    Q_OBJECT

public:
    enum class Action { create, join };

    explicit AddSharedLedgerSheet(QWidget* parent);

    static QCoro::Task<std::optional<Action>> ask(QWidget* parent);
    const std::optional<Action>& result() const { return _choice; }
    QPushButton* row(Action action) const;

private:
    QPushButton* addRow(Action action, const QString& icon, const QString& title, const QString& subtitle);

    std::optional<Action> _choice;
};

}  // namespace quillet
