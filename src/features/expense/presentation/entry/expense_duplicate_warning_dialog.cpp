/*
 * Asks whether to save an expense that looks like an earlier one, as a coroutine that finishes
 * with the answer. It builds the dialog, opens it without blocking, waits for its finished signal
 * and then reads a flag that only the "Save anyway" action sets.
 */
#include "features/expense/presentation/entry/expense_duplicate_warning_dialog.h"

#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "l10n/app_language.h"

#include <QFrame>
#include <QPointer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <memory>

namespace quillet {

namespace {
const QColor kOrange(0xF9, 0x73, 0x16);
}  // namespace

QCoro::Task<bool> ExpenseDuplicateWarningDialog::ask(QWidget* context, DuplicateCheckResult result) {
    using Style = ExpenseEntryDialogFrame::Style;
    auto* dialog = new ExpenseEntryDialogFrame(context, QStringLiteral("duplicateWarningDialog"));
    dialog->addTitle(tr3(QStringLiteral("중복 지출 의심"), QStringLiteral("重複支出の疑い"), QStringLiteral("Possible duplicate expense")),
                     QStringLiteral("warning"), kOrange);
    dialog->addText(tr3(QStringLiteral("이미 저장된 유사한 지출이 있습니다:"), QStringLiteral("すでに保存された類似の支出があります："),
                        QStringLiteral("A similar expense already exists:")),
                    false);
    QFrame* box = dialog->addNoteBox(kOrange);
    // A result without a reason still gets a line in the box, with a general wording.
    const QString reason = result.reason.value_or(
        tr3(QStringLiteral("기존 지출과 유사함"), QStringLiteral("既存の支出と類似"), QStringLiteral("Similar to existing expense")));
    ExpenseEntryDialogFrame::addNoteLine(box, QStringLiteral("receipt"), reason, kOrange);
    dialog->addText(tr3(QStringLiteral("이미 입력한 지출일 수 있습니다."), QStringLiteral("すでに入力した支出の可能性があります。"),
                        QStringLiteral("This may have already been entered.")),
                    false, true);
    // Shared with the button's action, so the flag lives as long as either side needs it. It
    // starts false, so closing the dialog in other ways counts as a refusal.
    auto confirmed = std::make_shared<bool>(false);
    dialog->addButton(QStringLiteral("duplicateCancelButton"), tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
                      Style::plain, {});
    dialog->addButton(QStringLiteral("duplicateSaveAnywayButton"),
                      tr3(QStringLiteral("그래도 저장"), QStringLiteral("それでも保存"), QStringLiteral("Save anyway")), Style::filled,
                      [confirmed] { *confirmed = true; });
    // The dialog can be destroyed during the waits below, for instance along with its parent; the
    // guarded pointer then turns null and deleteLater is skipped.
    QPointer<ExpenseEntryDialogFrame> alive(dialog);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    // A button closes the dialog before it runs its action: the answer is
    // known once the event loop turns.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (alive) alive->deleteLater();
    co_return *confirmed;
}

}  // namespace quillet
