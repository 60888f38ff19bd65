/*
 * Asks a yes-or-no question in a modal window and hands the answer back as an awaitable bool. The
 * constructor builds the texts and wires the two buttons to reject and accept, which both end in
 * the finished signal. The static ask() opens the window, suspends until that signal arrives and
 * turns its result code into the answer.
 */
#include "features/income/presentation/desktop/income_ledger_move_dialog.h"

#include "features/income/presentation/income_ledger_move_texts.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

IncomeLedgerMoveDialog::IncomeLedgerMoveDialog(const QString& title, const QString& message, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("incomeLedgerMoveConfirmDialog"));
    setModal(true);
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    // Ledger names are the user's own texts: shown as plain text.
    layout->addWidget(plainLabel(title, QStringLiteral("income_ledger_move_title"), this, 17, QFont::DemiBold));
    layout->addWidget(plainLabel(message, QStringLiteral("income_ledger_move_message"), this));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(income_ledger_move_texts::cancelButton(), this);
    cancel->setObjectName(QStringLiteral("income_ledger_move_cancel_button"));
    cancel->setFlat(true);
    auto* move = new QPushButton(income_ledger_move_texts::moveButton(), this);
    move->setObjectName(QStringLiteral("income_ledger_move_confirm_button"));
    // As the default button, Move is also what Enter triggers.
    move->setDefault(true);
    move->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }").arg(AppColors::primary.name()));
    buttons->addWidget(cancel);
    buttons->addWidget(move);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(move, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<bool> IncomeLedgerMoveDialog::ask(QWidget* parent, QString title, QString message) {
    // The parent owns the dialog and may delete it while the coroutine is suspended, so a guarded
    // pointer is kept.
    QPointer<IncomeLedgerMoveDialog> dialog = new IncomeLedgerMoveDialog(title, message, parent);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // Deletion is deferred because the coroutine may be resumed from inside the dialog's own
    // signal emission.
    if (dialog) dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

}  // namespace quillet
