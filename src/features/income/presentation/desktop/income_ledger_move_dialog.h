#pragma once

#include <QDialog>

#include <qcoro/qcorotask.h>

namespace quillet {

// Asks before an income moves to another ledger: the title, the message,
// "Cancel" and a filled "Move" (object name "income_ledger_move_confirm_button").
class IncomeLedgerMoveDialog : public QDialog {
public:
    IncomeLedgerMoveDialog(const QString& title, const QString& message, QWidget* parent);

    // True only when "Move" closed it; Cancel, Escape or a closed parent give false.
    static QCoro::Task<bool> ask(QWidget* parent, QString title, QString message);
};

}  // namespace quillet
