/*
 * Shows the delete confirmation as a coroutine: it opens the dialog without blocking, waits for it
 * to finish and returns the answer. Only the delete button's action sets the result, so closing
 * the dialog in another way counts as no.
 */
#include "features/income/presentation/desktop/income_delete_dialog.h"

#include "core/utils/event_loop_turn.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "l10n/app_language.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace quillet {

QCoro::Task<bool> askDeleteIncome(QWidget* parent) {
    // The button's action holds the same shared flag, so its write stays valid however long the
    // dialog keeps the callback.
    auto confirmed = std::make_shared<bool>(false);
    auto* dialog = new ExpenseEntryDialogFrame(parent, QStringLiteral("incomeDeleteDialog"));
    QPointer<ExpenseEntryDialogFrame> alive(dialog);
    dialog->addTitle(tr3(QStringLiteral("수입 삭제"), QStringLiteral("収入削除"), QStringLiteral("Delete Income")));
    dialog->addText(tr3(QStringLiteral("이 수입 기록을 삭제하시겠어요?"), QStringLiteral("この収入記録を削除しますか？"),
                        QStringLiteral("Delete this income record?")));
    dialog->addButton(QStringLiteral("cancelButton"), tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
                      ExpenseEntryDialogFrame::Style::plain, {});
    dialog->addButton(QStringLiteral("deleteButton"), tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")),
                      ExpenseEntryDialogFrame::Style::danger, [confirmed] { *confirmed = true; });
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    // A button closes its dialog before it runs its action.
    co_await nextEventLoopTurn();
    // The guarded pointer covers the case where the dialog was already destroyed during the wait,
    // for example together with its parent.
    if (alive) alive->deleteLater();
    co_return *confirmed;
}

}  // namespace quillet
