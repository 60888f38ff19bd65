/*
 * Puts together the questions and notices about instalments and fixed expenses, in Korean,
 * Japanese or English, and returns a coroutine task for each. Each dialog function creates a
 * frame, fills it from top to bottom, hands the caller's callbacks to the buttons and then awaits
 * runDialog, which opens the frame, waits for it to finish and schedules its deletion. The
 * callbacks run from the frame after it has closed, not from the coroutine. The discard question
 * is the one that turns the click into a returned value, through a flag shared with its button.
 */
#include "features/expense/presentation/widgets/expense_entry_dialogs.h"

#include "core/currency/currency_formatter.h"
#include "core/utils/event_loop_turn.h"
#include "features/expense/domain/fixed_expense_service.h"
#include "features/expense/presentation/expense_entry_view_model.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"

#include <QFrame>
#include <QPushButton>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace quillet {

namespace {

using Style = ExpenseEntryDialogFrame::Style;

// Two of these colours are repeated as hex text in style sheets: kAccent is the background of the
// frame's filled buttons, and kBlue that of the button deleting a single fixed expense entry.
// Change both places together.
const QColor kAccent(0x00, 0xB4, 0xB4);
const QColor kBlue(0x3B, 0x82, 0xF6);
const QColor kExpenseEntryDialogsOrange(0xF9, 0x73, 0x16);
const QColor kExpenseEntryDialogsTeal(0x14, 0xB8, 0xA6);

// These are functions rather than constants, so the language is looked up when a dialog is built.
// The texts go to tr3 in the order Korean, Japanese, English, here and in all the calls below.
QString cancelText() { return tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")); }
QString okText() { return tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")); }
// Gives bare digits without group separators, which suits counts, years and days; money goes
// through the formatter instead.
QString n(qint64 value) { return QString::number(value); }

// Shows the dialog and completes when it has closed.
QCoro::Task<> runDialog(ExpenseEntryDialogFrame* dialog) {
    // The pointer turns null if the dialog is destroyed during the wait, for example together with
    // its parent, and the deletion below is then skipped.
    QPointer<ExpenseEntryDialogFrame> alive(dialog);
    // open() returns at once, unlike exec(), so no nested event loop is started and the wait
    // happens in the coroutine.
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
    // Deletion is deferred because finishWith may still be on the stack and about to run its
    // action; a direct delete would destroy the frame underneath it.
    if (alive) alive->deleteLater();
}

}  // namespace

// The formatter comes by reference and is used only while the dialog is being built, before the
// first suspension. Strings and callbacks are taken by value, so the coroutine holds its own
// copies.
QCoro::Task<> ExpenseEntryDialogs::showInstallmentDeleteDialog(QWidget* context, const CurrencyFormatter& formatter,
                                                               qint64 monthlyAmount, Action confirm, QString store, int months) {
    auto* dialog = new ExpenseEntryDialogFrame(context, QStringLiteral("installmentDeleteDialog"));
    dialog->addIcon(QStringLiteral("warning"), AppColors::danger);
    dialog->addTitle(tr3(QStringLiteral("할부 지출 삭제"), QStringLiteral("分割払い支出の削除"), QStringLiteral("Delete Installment")));
    // Each language needs its own word order around the count, so three whole sentences are built
    // instead of one pattern with a number filled in.
    dialog->addText(tr3(n(months) + QStringLiteral("개월 할부의 모든 회차가\n함께 삭제됩니다."),
                        n(months) + QStringLiteral("ヶ月分割の全回分が\n一緒に削除されます。"),
                        QStringLiteral("All ") + n(months) + QStringLiteral(" installments\nwill be deleted together.")));
    QFrame* box = dialog->addInfoBox();
    ExpenseEntryDialogFrame::addInfoRow(box, tr3(QStringLiteral("사용처"), QStringLiteral("利用先"), QStringLiteral("Store")), store);
    ExpenseEntryDialogFrame::addInfoRow(box, tr3(QStringLiteral("월 할부금"), QStringLiteral("月々の分割金"), QStringLiteral("Monthly payment")),
                                        formatter.format(monthlyAmount));
    // The amount is a qint64, so the product is computed in 64 bits. For example, 50000 a month
    // over 12 months shows 600000, passed through the formatter.
    ExpenseEntryDialogFrame::addInfoRow(box, tr3(QStringLiteral("총 금액"), QStringLiteral("合計金額"), QStringLiteral("Total amount")),
                                        formatter.format(monthlyAmount * months));
    ExpenseEntryDialogFrame::addInfoRow(box, tr3(QStringLiteral("회차"), QStringLiteral("回目"), QStringLiteral("Installment")),
                                        tr3(n(months) + QStringLiteral("회"), n(months) + QStringLiteral("回"), n(months) + QStringLiteral(" payments")));
    // The empty action makes this button close the dialog and do nothing more. Buttons appear in
    // the order they are added, so Cancel stands left of the confirming one.
    dialog->addButton(QStringLiteral("cancelButton"), cancelText(), Style::plain, {});
    dialog->addButton(QStringLiteral("confirmButton"), tr3(QStringLiteral("모두 삭제"), QStringLiteral("すべて削除"), QStringLiteral("Delete all")),
                      Style::danger, std::move(confirm));
    co_await runDialog(dialog);
}

QCoro::Task<> ExpenseEntryDialogs::showInstallmentScopeDialog(QWidget* context, Action onAll, Action onCurrent) {
    auto* dialog = new ExpenseEntryDialogFrame(context, QStringLiteral("installmentScopeDialog"));
    // No back action is set, so both Escape and the window's close button are ignored and the user
    // must pick one of the two scopes.
    dialog->setEscapeCloses(false);
    dialog->addTitle(tr3(QStringLiteral("할부 지출 수정"), QStringLiteral("分割払い支出の修正"), QStringLiteral("Edit Installment")));
    dialog->addText(tr3(QStringLiteral("변경사항을 어디에 적용할까요?"), QStringLiteral("変更をどこに適用しますか？"),
                        QStringLiteral("Where should the changes apply?")));
    dialog->addButton(QStringLiteral("currentButton"), tr3(QStringLiteral("이번 회차만"), QStringLiteral("今回分のみ"), QStringLiteral("This time only")),
                      Style::plain, std::move(onCurrent));
    dialog->addButton(QStringLiteral("allButton"), tr3(QStringLiteral("전체 회차"), QStringLiteral("全回分"), QStringLiteral("All installments")),
                      Style::filled, std::move(onAll));
    co_await runDialog(dialog);
}

// Shows what paying off the remaining instalments does to this month's expense. The amounts and
// the remaining count are taken from `info` as they are; nothing is added up or checked here.
QCoro::Task<> ExpenseEntryDialogs::showEarlyPayoffDialog(QWidget* context, const CurrencyFormatter& formatter, int currentNumber,
                                                         Action confirm, EarlyPayoffInfo info, QString store, int months) {
    auto* dialog = new ExpenseEntryDialogFrame(context, QStringLiteral("earlyPayoffDialog"));
    dialog->addIcon(QStringLiteral("payments"), AppColors::success);
    dialog->addTitle(tr3(QStringLiteral("할부 완납 처리"), QStringLiteral("分割払い完済処理"), QStringLiteral("Pay Off Installment")));
    dialog->addText(tr3(QStringLiteral("남은 회차를 이번 달 지출로 합산합니다."), QStringLiteral("残りの回を今月の支出として合算します。"),
                        QStringLiteral("Remaining installments will be combined into this month's expense.")));
    QFrame* box = dialog->addInfoBox();
    // For payment 3 of 12 this is "3/12", which the row below shows as "Payment 3/12" in English
    // and with a suffix in the other two languages.
    const QString current = n(currentNumber) + QLatin1Char('/') + n(months);
    ExpenseEntryDialogFrame::addInfoRow(box, tr3(QStringLiteral("사용처"), QStringLiteral("利用先"), QStringLiteral("Store")), store);
    ExpenseEntryDialogFrame::addInfoRow(box, tr3(QStringLiteral("현재 회차"), QStringLiteral("現在の回"), QStringLiteral("Current payment")),
                                        tr3(current + QStringLiteral("회차"), current + QStringLiteral("回目"), QStringLiteral("Payment ") + current));
    const QString remaining = n(info.remainingCount);
    ExpenseEntryDialogFrame::addInfoRow(box, tr3(QStringLiteral("남은 회차"), QStringLiteral("残りの回数"), QStringLiteral("Remaining payments")),
                                        tr3(remaining + QStringLiteral("회"), remaining + QStringLiteral("回"), remaining + QStringLiteral(" payments")));
    // The dividers set the sum apart: counts above, the two amounts to be added in the middle, the
    // result below.
    ExpenseEntryDialogFrame::addInfoDivider(box);
    ExpenseEntryDialogFrame::addInfoRow(box, tr3(QStringLiteral("현재 금액"), QStringLiteral("現在の金額"), QStringLiteral("Current amount")),
                                        formatter.format(info.currentAmount));
    ExpenseEntryDialogFrame::addInfoRow(box, tr3(QStringLiteral("+ 남은 금액"), QStringLiteral("+ 残り金額"), QStringLiteral("+ Remaining")),
                                        formatter.format(info.remainingAmount));
    ExpenseEntryDialogFrame::addInfoDivider(box);
    // Green and emphasised, so the resulting amount stands out from the rows that lead to it.
    ExpenseEntryDialogFrame::addInfoRow(box, tr3(QStringLiteral("완납 후 금액"), QStringLiteral("完済後の金額"), QStringLiteral("After pay-off")),
                                        formatter.format(info.totalAfterPayoff), AppColors::success, true);
    dialog->addButton(QStringLiteral("cancelButton"), cancelText(), Style::plain, {});
    dialog->addButton(QStringLiteral("confirmButton"), tr3(QStringLiteral("완납 처리"), QStringLiteral("完済処理"), QStringLiteral("Complete payment")),
                      Style::success, std::move(confirm));
    co_await runDialog(dialog);
}

// The only way forward offered is deletion, because the month count of a registered series stays
// fixed. Closing the dialog calls nothing.
QCoro::Task<> ExpenseEntryDialogs::showInstallmentEditBlockedDialog(QWidget* context, Action onDelete) {
    auto* dialog = new ExpenseEntryDialogFrame(context, QStringLiteral("installmentEditBlockedDialog"));
    dialog->addIcon(QStringLiteral("info"), kAccent);
    dialog->addTitle(tr3(QStringLiteral("할부 개월수 수정 불가"), QStringLiteral("分割回数の変更不可"), QStringLiteral("Cannot edit installment months")));
    dialog->addText(tr3(QStringLiteral("이미 등록된 할부의 개월수는 수정할 수 없습니다.\n\n개월수를 변경하려면 삭제 후 다시 등록해 주세요."),
                        QStringLiteral("すでに登録された分割の月数は変更できません。\n\n月数を変更するには削除して再登録してください。"),
                        QStringLiteral("Cannot change the number of months for existing installments.\n\nTo change, delete and re-register.")));
    dialog->addButton(QStringLiteral("closeButton"), tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Close")), Style::plain, {});
    dialog->addButton(QStringLiteral("deleteButton"), tr3(QStringLiteral("삭제하기"), QStringLiteral("削除する"), QStringLiteral("Delete")),
                      Style::danger, std::move(onDelete));
    co_await runDialog(dialog);
}

// The three choices are stacked in the content column, each at full width, so there is room for a
// note explaining what is kept and what is deleted. The button row at the bottom stays empty.
QCoro::Task<> ExpenseEntryDialogs::showFixedExpenseDeleteDialog(QWidget* context, Action onDeleteCompletely,
                                                                Action onDeleteThisOnly) {
    auto* dialog = new ExpenseEntryDialogFrame(context, QStringLiteral("fixedExpenseDeleteDialog"));
    dialog->addIcon(QStringLiteral("repeat"), kBlue);
    dialog->addTitle(tr3(QStringLiteral("고정지출 삭제"), QStringLiteral("固定費の削除"), QStringLiteral("Delete Fixed Expense")));
    dialog->addText(tr3(QStringLiteral("이 지출은 고정지출과 연결되어 있습니다.\n어떻게 처리할까요?"),
                        QStringLiteral("この支出は固定支出と連携されています。\nどうしますか？"),
                        QStringLiteral("This expense is linked to a fixed expense.\nWhat would you like to do?")),
                    true, true);
    // The filled style also makes addChoice draw the icon in white, which still fits after the
    // background is replaced below.
    auto* thisOnly = dialog->addChoice(
        QStringLiteral("deleteThisOnlyButton"), QStringLiteral("event_busy"),
        tr3(QStringLiteral("이 지출만 삭제"), QStringLiteral("この支出のみ削除"), QStringLiteral("Delete this entry only")),
        tr3(QStringLiteral("다른 달에 등록된 고정지출은 그대로 유지됩니다"), QStringLiteral("他の月に登録された固定費はそのまま残ります"),
            QStringLiteral("Fixed expenses registered for other months are kept")),
        Style::filled, std::move(onDeleteThisOnly));
    // setStyleSheet replaces the whole sheet, so padding, radius and weight have to be repeated
    // here along with the blue background.
    thisOnly->setStyleSheet(QStringLiteral("QPushButton { background: #3B82F6; color: white; border: none; border-radius: 8px; padding: 10px 16px; font-weight: 600; }"));
    // Outlined rather than filled, which gives the more far-reaching deletion less visual weight
    // than the single one above it.
    dialog->addChoice(QStringLiteral("deleteCompletelyButton"), QStringLiteral("delete_forever"),
                      tr3(QStringLiteral("완전 삭제"), QStringLiteral("完全削除"), QStringLiteral("Delete completely")),
                      tr3(QStringLiteral("고정지출 설정과 앞으로 예정된 지출이 모두 삭제됩니다. 지난 지출 기록은 그대로 남습니다"),
                          QStringLiteral("固定費の設定と今後の予定支出がすべて削除されます。過去の支出記録は残ります"),
                          QStringLiteral("Deletes the fixed expense and all upcoming entries. Past records are kept")),
                      Style::dangerOutlined, std::move(onDeleteCompletely));
    // Without an icon or a note, addChoice adds just the button, so Cancel lines up with the
    // choices above it.
    dialog->addChoice(QStringLiteral("cancelButton"), {}, cancelText(), {}, Style::plain, {});
    co_await runDialog(dialog);
}

bool ExpenseEntryDialogs::hasLiveFixedExpenseTemplate(FixedExpenseService& service, const QString& fixedExpenseId) {
    const Result<std::optional<FixedExpense>> found = service.getFixedExpense(fixedExpenseId);
    // The order matters: value() is read only after success is known. A successful lookup that
    // finds no template also gives false, so the caller cannot tell a missing template from a
    // failed lookup.
    return found.isSuccess() && found.value().has_value();
}

// Both buttons report back here, Cancel included. Escape and the window's close button close the
// dialog without calling either callback.
QCoro::Task<> ExpenseEntryDialogs::showUnlinkFixedExpenseWarningDialog(QWidget* context, Action onCancel, Action onConfirm) {
    auto* dialog = new ExpenseEntryDialogFrame(context, QStringLiteral("unlinkFixedExpenseDialog"));
    dialog->addTitle(tr3(QStringLiteral("고정지출 해제 확인"), QStringLiteral("固定費解除の確認"), QStringLiteral("Confirm Unlink")),
                     QStringLiteral("info"), kAccent);
    dialog->addText(tr3(QStringLiteral("이 지출만 고정지출에서 해제됩니다."), QStringLiteral("この支出のみ固定費から解除されます。"),
                        QStringLiteral("Only this expense will be unlinked from fixed expenses.")),
                    false);
    // The note separates the two things a user may confuse: unlinking this one expense, and
    // deleting the fixed expense settings, which is done elsewhere in the app.
    QFrame* note = dialog->addNoteBox(kAccent);
    ExpenseEntryDialogFrame::addNoteLine(note, QStringLiteral("check_circle"),
                                         tr3(QStringLiteral("고정지출 설정은 그대로 유지됩니다.\n다음 달부터 계속 자동 등록됩니다."),
                                             QStringLiteral("固定支出の設定はそのまま維持されます。\n来月からも自動登録が続きます。"),
                                             QStringLiteral("Fixed expense settings remain.\nAuto-registration continues next month.")),
                                         kAccent);
    ExpenseEntryDialogFrame::addNoteLine(note, QStringLiteral("settings"),
                                         tr3(QStringLiteral("설정을 삭제하려면:\n더보기 > 고정지출 관리"),
                                             QStringLiteral("設定を削除するには:\nその他 > 固定支出管理"),
                                             QStringLiteral("To delete settings:\nMore > Fixed expense management")),
                                         kAccent);
    dialog->addButton(QStringLiteral("cancelButton"), cancelText(), Style::plain, std::move(onCancel));
    dialog->addButton(QStringLiteral("confirmButton"), okText(), Style::filled, std::move(onConfirm));
    co_await runDialog(dialog);
}

// Tells the user what saving did to a fixed expense: either a new one was registered, or one
// expense changed while the settings stayed. Both cases share the closing rules and the OK button.
QCoro::Task<> ExpenseEntryDialogs::showFixedExpenseChangeDialog(QWidget* context, std::optional<FixedExpenseChangeInfo> info,
                                                                const CurrencyFormatter& formatter, Action onDismiss) {
    // Returning before the frame is created means the task completes at once and onDismiss is not
    // called, so a caller must not rely on the callback to continue.
    if (!info) co_return;
    auto* dialog = new ExpenseEntryDialogFrame(context, QStringLiteral("fixedExpenseChangeDialog"));
    dialog->setEscapeCloses(false);
    // The callback is copied here because it is moved into the OK button at the end. Moving it at
    // this point would leave that button with nothing to call. Only one of the two copies runs, as
    // either path finishes the dialog.
    dialog->setBackAction(onDismiss);
    // get_if returns null when the variant holds something else, so this both tests for the
    // registered case and gives access to its data.
    if (const auto* created = std::get_if<FixedExpenseCreated>(&*info)) {
        // Year and month are packed into one number. For example, 202503 gives 2025 by division
        // and 3 by remainder, and with payment day 25 the English note reads "Auto-registered
        // monthly on day 25", then "starting 2025/3." The month has no leading zero.
        const QString year = n(created->startYearMonth / 100);
        const QString month = n(created->startYearMonth % 100);
        const QString day = n(created->paymentDay);
        const QString amount = formatter.format(created->amount);
        dialog->addTitle(tr3(QStringLiteral("고정지출 등록 완료"), QStringLiteral("固定費の登録完了"), QStringLiteral("Fixed expense registered")),
                         QStringLiteral("repeat"), kExpenseEntryDialogsOrange);
        dialog->addText(tr3(QStringLiteral("'") + created->name + QStringLiteral("' ") + amount + QStringLiteral("이\n고정지출로 등록되었습니다."),
                            QStringLiteral("「") + created->name + QStringLiteral("」") + amount + QStringLiteral("が\n固定支出として登録されました。"),
                            QStringLiteral("'") + created->name + QStringLiteral("' ") + amount + QStringLiteral("\nregistered as fixed expense.")),
                        false);
        QFrame* note = dialog->addNoteBox(kExpenseEntryDialogsOrange);
        ExpenseEntryDialogFrame::addNoteLine(
            note, QStringLiteral("calendar_today"),
            tr3(year + QStringLiteral("년 ") + month + QStringLiteral("월부터\n매월 ") + day + QStringLiteral("일에 자동 등록됩니다."),
                year + QStringLiteral("年") + month + QStringLiteral("月から\n毎月") + day + QStringLiteral("日に自動登録されます。"),
                QStringLiteral("Auto-registered monthly on day ") + day + QStringLiteral("\nstarting ") + year + QLatin1Char('/') + month +
                    QLatin1Char('.')),
            kExpenseEntryDialogsOrange);
    } else {
        // Relies on this being the only other alternative; std::get throws if the variant holds a
        // different one, so a new kind of change needs its own branch.
        const auto& changed = std::get<FixedExpenseFieldsChanged>(*info);
        // The names are collected in a fixed order whatever order the edits were made in. With
        // amount and category changed, the English list is "Amount, Category".
        QStringList fields;
        if (changed.storeChanged) fields << tr3(QStringLiteral("사용처"), QStringLiteral("利用先"), QStringLiteral("Store"));
        if (changed.amountChanged) fields << tr3(QStringLiteral("금액"), QStringLiteral("金額"), QStringLiteral("Amount"));
        if (changed.dateChanged) fields << tr3(QStringLiteral("날짜"), QStringLiteral("日付"), QStringLiteral("Date"));
        if (changed.categoryChanged) fields << tr3(QStringLiteral("카테고리"), QStringLiteral("カテゴリ"), QStringLiteral("Category"));
        const QString list = fields.join(QStringLiteral(", "));
        dialog->addTitle(tr3(QStringLiteral("지출 수정 완료"), QStringLiteral("支出の修正完了"), QStringLiteral("Expense updated")),
                         QStringLiteral("edit_note"), kExpenseEntryDialogsTeal);
        dialog->addText(tr3(QStringLiteral("'") + changed.name + QStringLiteral("'의 ") + list + QStringLiteral("이(가) 수정되었습니다."),
                            QStringLiteral("「") + changed.name + QStringLiteral("」の") + list + QStringLiteral("が修正されました。"),
                            QStringLiteral("'") + changed.name + QStringLiteral("': ") + list + QStringLiteral(" has been modified.")),
                        false);
        QFrame* note = dialog->addNoteBox(kExpenseEntryDialogsTeal);
        // Says outright that the settings stayed as they were, since an edit to a linked expense
        // could be taken for a change to every month.
        ExpenseEntryDialogFrame::addNoteLine(note, QStringLiteral("info"),
                                             tr3(QStringLiteral("이 지출만 변경되었습니다.\n고정지출 설정은 그대로 유지됩니다."),
                                                 QStringLiteral("この支出のみ変更されました。\n固定支出の設定はそのまま維持されます。"),
                                                 QStringLiteral("Only this expense was changed.\nFixed expense settings remain unchanged.")),
                                             kExpenseEntryDialogsTeal);
        ExpenseEntryDialogFrame::addNoteLine(note, QStringLiteral("settings"),
                                             tr3(QStringLiteral("고정지출 설정을 변경하려면:\n더보기 > 고정지출 관리"),
                                                 QStringLiteral("固定支出の設定を変更するには:\nその他 > 固定支出管理"),
                                                 QStringLiteral("To change fixed expense settings:\nMore > Fixed expense management")),
                                             kExpenseEntryDialogsTeal);
    }
    // The last use of onDismiss, so it can be moved; the back action already holds its own copy.
    dialog->addButton(QStringLiteral("confirmButton"), okText(), Style::filled, std::move(onDismiss));
    co_await runDialog(dialog);
}

// Turns a button click into a return value. Only the discard button changes the answer, so every
// other way of closing leaves it at false and the input is kept.
QCoro::Task<bool> ExpenseEntryDialogs::askDiscardUnsavedInput(QWidget* context) {
    auto* dialog = new ExpenseEntryDialogFrame(context, QStringLiteral("discardChangesDialog"));
    // The flag is shared between this coroutine and the button's callback, so it stays valid
    // whichever of them is gone first. A reference to a local would tie the callback to the life
    // of the coroutine.
    auto discard = std::make_shared<bool>(false);
    dialog->addTitle(tr3(QStringLiteral("수정 중인 내용이 있어요"), QStringLiteral("編集中の内容があります"),
                         QStringLiteral("You have unsaved changes")));
    dialog->addText(tr3(QStringLiteral("저장하지 않은 변경사항은 사라집니다.\n그냥 닫을까요?"),
                        QStringLiteral("保存していない変更は失われます。\nこのまま閉じますか？"),
                        QStringLiteral("Changes you haven't saved will be lost.\nClose anyway?")));
    dialog->addButton(QStringLiteral("cancelButton"), cancelText(), Style::plain, {});
    // The callback only records the choice. Dropping the input is left to the caller, who acts on
    // the returned value.
    dialog->addButton(QStringLiteral("discardButton"), tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Close")),
                      Style::filled, [discard] { *discard = true; });
    co_await runDialog(dialog);
    // A button closes its dialog before it runs its action: the answer is
    // known one turn later.
    co_await nextEventLoopTurn();
    co_return *discard;
}

}  // namespace quillet
