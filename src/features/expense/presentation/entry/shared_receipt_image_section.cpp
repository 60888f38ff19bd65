/*
 * Gives the receipt card of a shared expense its own way to remove the image. The constructor
 * fills the base card from the expense and installs a handler; each run of it starts a coroutine
 * that awaits the removal, reports a failure and passes the exception on.
 */
#include "features/expense/presentation/entry/shared_receipt_image_section.h"

#include "base/log.h"
#include "features/expense/data/shared_receipt_image_removal.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/snack_message.h"

#include <QPointer>

namespace quillet {

namespace {

// A coroutine of its own: its arguments outlive every suspension.
QCoro::Task<void> removeAndReport(SharedReceiptImageRemoval removal, SharedExpense expense, QPointer<QWidget> section) {
    try {
        QCoro::Task<void> removing = removal.remove(std::move(expense));
        co_await std::move(removing);
    } catch (const std::exception& error) {
        log::info(QStringLiteral("SharedReceipt"), QStringLiteral("삭제 실패: ") + QString::fromUtf8(error.what()));
        // The card may be destroyed while the removal is awaited; `section` is then null and the
        // failure is only logged.
        if (section) {
            QWidget* area = section->window() ? section->window() : section.data();
            if (SnackMessage* snack = SnackMessage::of(area))
                snack->showMessage(tr3(QStringLiteral("가계부 지출을 저장하지 못했어요."), QStringLiteral("家計簿支出を保存できませんでした。"),
                                       QStringLiteral("Could not save the ledger expense.")),
                                   4000, AppColors::danger);
        }
        // Rethrown so that whoever awaits the handler does not take a failed removal for a
        // finished one.
        throw;
    }
}

}  // namespace

SharedReceiptImageSection::SharedReceiptImageSection(ProviderContainer& container, const SharedExpense& expense,
                                                     std::function<void()> onRemoved, QWidget* parent)
    : ExpenseImageSection(container, sharedExpenseForImageDisplay(expense), std::move(onRemoved), expense.groupId, {}, parent) {
    setObjectName(QStringLiteral("shared_receipt_image_section"));
    QPointer<QWidget> self(this);
    const SharedReceiptImageRemoval removal = SharedReceiptImageRemoval::fromContainer(container);
    // Captures copies, because the handler runs after the constructor's references may have ended.
    setRemovalHandler([removal, expense, self]() { return removeAndReport(removal, expense, self); });
}

}  // namespace quillet
