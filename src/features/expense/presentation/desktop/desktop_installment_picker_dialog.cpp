/*
 * Asks over how many months a payment is split and hands the answer to the awaiting caller. pick()
 * builds a dialog with one checkable chip for each entry of choices() and, for a positive amount,
 * a preview filled from perPayment() and previewCaption(). The choice and the confirmed flag live
 * in shared pointers held by the coroutine and the button handlers alike. They are read only after
 * the dialog has finished and the event loop has turned once more.
 */
#include "features/expense/presentation/desktop/desktop_installment_picker_dialog.h"

#include "core/currency/currency_formatter.h"
#include "core/utils/event_loop_turn.h"
#include "features/expense/presentation/widgets/expense_entry_dialog_frame.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/flow_layout.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

// There is no 1: a single payment is what 0 already means. perPayment() and previewCaption()
// therefore treat everything below 2 alike.
QList<int> DesktopInstallmentPickerDialog::choices() { return {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }

// Whole-number division drops the remainder: 10000 over 3 months shows 3333, and the last 1 is not
// shown. The test for less than 2 also keeps a choice of 0 from dividing by zero.
qint64 DesktopInstallmentPickerDialog::perPayment(qint64 amount, int choice) { return choice < 2 ? amount : amount / choice; }

QString DesktopInstallmentPickerDialog::previewCaption(int choice) {
    if (choice < 2) return tr3(QStringLiteral("일시불"), QStringLiteral("一括払い"), QStringLiteral("Lump sum"));
    const QString n = QString::number(choice);
    return tr3(QStringLiteral("1/") + n + QStringLiteral("회차"), QStringLiteral("1/") + n + QStringLiteral("回目"),
               QStringLiteral("Payment 1/") + n);
}

// Tests for 0 alone, which is enough for the chips because choices() holds no 1.
QString DesktopInstallmentPickerDialog::choiceLabel(int choice) {
    if (choice == 0) return tr3(QStringLiteral("일시불"), QStringLiteral("一括払い"), QStringLiteral("Lump sum"));
    const QString n = QString::number(choice);
    return tr3(n + QStringLiteral("개월"), n + QStringLiteral("ヶ月"), n + QStringLiteral(" months"));
}

QCoro::Task<std::optional<int>> DesktopInstallmentPickerDialog::pick(QWidget* context, int current, qint64 amount,
                                                                     const CurrencyFormatter& formatter) {
    // Shared pointers, because the chip and button handlers write these values while the coroutine
    // is suspended, and the coroutine reads them when the dialog may already be gone.
    auto choice = std::make_shared<int>(current);
    auto confirmed = std::make_shared<bool>(false);
    // The dialog may be destroyed during the wait, so it is tested again before deleteLater().
    QPointer<ExpenseEntryDialogFrame> dialog = new ExpenseEntryDialogFrame(context, QStringLiteral("installmentPickerDialog"));
    dialog->addTitle(tr3(QStringLiteral("몇 개월 할부인가요?"), QStringLiteral("何ヶ月の分割払いですか？"), QStringLiteral("How many months?")));
    auto* body = new QWidget(dialog);
    body->setFixedWidth(300);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Both labels stay null when the amount is zero or negative; refresh() tests for that and does
    // nothing.
    QLabel* perPaymentLabel = nullptr;
    QLabel* captionLabel = nullptr;
    if (amount > 0) {
        auto* preview = new QFrame(body);
        preview->setObjectName(QStringLiteral("installment_preview"));
        preview->setStyleSheet(QStringLiteral("QFrame#installment_preview { background: #E0F7F7; border-radius: 12px; }"));
        auto* previewColumn = new QVBoxLayout(preview);
        perPaymentLabel = new QLabel(preview);
        perPaymentLabel->setObjectName(QStringLiteral("installment_preview_amount"));
        perPaymentLabel->setAlignment(Qt::AlignCenter);
        perPaymentLabel->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 700; color: %1;").arg(AppColors::primary.name()));
        captionLabel = new QLabel(preview);
        captionLabel->setObjectName(QStringLiteral("installment_preview_caption"));
        captionLabel->setAlignment(Qt::AlignCenter);
        previewColumn->addWidget(perPaymentLabel);
        previewColumn->addWidget(captionLabel);
        column->addWidget(preview);
    }
    auto* chips = new QWidget(body);
    auto* flow = new FlowLayout(chips, 8);
    auto* group = new QButtonGroup(chips);
    // Exclusive, so a click on the checked chip cannot uncheck it and the checked chip keeps
    // matching the stored choice.
    group->setExclusive(true);
    const QString chipLook = QStringLiteral(
        "QPushButton { border: 1px solid #D1D5DB; border-radius: 14px; padding: 5px 12px; }"
        "QPushButton:checked { background: %1; color: white; border-color: %1; }").arg(AppColors::primary.name());
    // The formatter is held by reference and used on every chip click, so the caller must keep it
    // alive until the task has finished.
    const auto refresh = [perPaymentLabel, captionLabel, choice, amount, &formatter] {
        if (!perPaymentLabel) return;
        perPaymentLabel->setText(formatter.format(perPayment(amount, *choice)));
        captionLabel->setText(previewCaption(*choice));
    };
    for (const int months : choices()) {
        auto* chip = new QPushButton(choiceLabel(months), chips);
        chip->setObjectName(QStringLiteral("installment_choice_") + QString::number(months));
        chip->setCheckable(true);
        // A current value that is not offered, such as 24, leaves all chips unchecked; pressing OK
        // without a click then returns 24 unchanged.
        chip->setChecked(months == *choice);
        chip->setStyleSheet(chipLook);
        group->addButton(chip);
        flow->addWidget(chip);
        QObject::connect(chip, &QPushButton::clicked, chip, [choice, months, refresh] {
            *choice = months;
            refresh();
        });
    }
    column->addWidget(chips);
    dialog->content()->addWidget(body);
    // Fills the preview for the initial choice, before any chip is clicked.
    refresh();
    // Cancel has no action, so the confirmed flag stays false, just as when the dialog is closed
    // without a button.
    dialog->addButton(QStringLiteral("cancelButton"), tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")),
                      ExpenseEntryDialogFrame::Style::plain, {});
    dialog->addButton(QStringLiteral("confirmButton"), tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")),
                      ExpenseEntryDialogFrame::Style::filled, [confirmed] { *confirmed = true; });
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // A button closes its dialog before it runs its action.
    co_await nextEventLoopTurn();
    if (dialog) dialog->deleteLater();
    // Cancelling needs a flag of its own, because 0 is a valid answer and means lump sum.
    if (!*confirmed) co_return std::nullopt;
    co_return *choice;
}

}  // namespace quillet
