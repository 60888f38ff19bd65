/*
 * Asks twice, in overlays on the caller's window, before expense data may be reset, and hands back
 * only the answer: nothing is deleted here. ask finds the window and awaits askWhatGoes, which
 * builds the first overlay, waits until it is destroyed and reports whether Continue was pressed.
 * Only after a yes does ask open the ConfirmOverlay, whose answer becomes the result. Both
 * functions are coroutines, so widgets may vanish while they wait; the window and the overlay are
 * held in QPointers for that reason.
 */
#include "features/settings/presentation/desktop/expense_reset_dialogs.h"

#include "features/settings/presentation/data_management_texts.h"
#include "features/settings/presentation/desktop/data_management_dialog_title.h"
#include "theme/app_colors.h"
#include "widgets/confirm_overlay.h"
#include "widgets/dialog_overlay.h"
#include "widgets/plain_label.h"
#include "widgets/until_destroyed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillet {

namespace {

namespace texts = data_management_texts;

// Fills %1 with the danger colour's name, so Continue has the same red as the title icon and the
// warning line.
QString filledErrorButtonStyle() {
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                          "padding: 8px 16px; font-weight: 600; }")
        .arg(AppColors::danger.name());
}

// What the reset deletes; true for Continue.
QCoro::Task<bool> askWhatGoes(QWidget* host) {
    QPointer<DialogOverlay> overlay = new DialogOverlay(host, QStringLiteral("expense_reset_dialog"));
    QWidget* card = overlay->card();
    QVBoxLayout* column = overlay->cardLayout();
    column->setSpacing(10);
    column->addLayout(dataManagementDialogTitle(card, QStringLiteral("warning"), AppColors::danger, texts::resetTitle(),
                                                QStringLiteral("expense_reset_title")));
    column->addWidget(plainLabel(texts::resetWillDelete(), QStringLiteral("expense_reset_lead"), card, 14, QFont::Bold));
    for (const QString& item : {texts::resetExpenseRecords(), texts::resetNoSpendRecords(), texts::resetMonthlyHistory()})
        column->addWidget(plainLabel(QStringLiteral("• ") + item, QStringLiteral("expense_reset_item"), card, 13));
    QLabel* warning = plainLabel(QStringLiteral("\u26A0\uFE0F ") + texts::resetCannotBeUndone(), QStringLiteral("expense_reset_warning"),
                                 card, 14, QFont::Bold);
    warning->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::danger)));
    column->addWidget(warning);

    // Shared by the coroutine and the Continue handler. It starts as false, so any closing without
    // Continue counts as a no, and it does not belong to the overlay, which is gone by the time it
    // is read.
    auto answer = std::make_shared<bool>(false);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(texts::cancel(), card);
    cancel->setObjectName(QStringLiteral("expense_reset_cancel"));
    cancel->setProperty("outlined", true);
    cancel->setCursor(Qt::PointingHandCursor);
    auto* next = new QPushButton(texts::continueText(), card);
    next->setObjectName(QStringLiteral("expense_reset_continue"));
    next->setCursor(Qt::PointingHandCursor);
    next->setStyleSheet(filledErrorButtonStyle());
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->closeOverlay(); });
    // The answer is set before the overlay closes, because closing leads to the wait below ending
    // and the value being read.
    QObject::connect(next, &QPushButton::clicked, overlay, [overlay, answer] {
        *answer = true;
        overlay->closeOverlay();
    });
    buttons->addWidget(cancel);
    buttons->addWidget(next);
    column->addLayout(buttons);
    overlay->fit();
    // The harmless answer has the focus: Enter does not start a deletion.
    cancel->setFocus();
    // Waiting for destruction instead of a click lets one wait cover both buttons and a dismissal.
    // The overlay must not be used after this line.
    co_await untilDestroyed(overlay.data());
    co_return *answer;
}

}  // namespace

QCoro::Task<bool> ExpenseResetDialogs::ask(QWidget* context) {
    // A null context gives a null host and so an immediate no.
    QPointer<QWidget> host = context ? context->window() : nullptr;
    if (!host) co_return false;
    const bool goOn = co_await askWhatGoes(host);
    // The window may have been destroyed while the first question was open, so the host is tested
    // again before it carries the second one.
    if (!goOn || !host) co_return false;
    co_return co_await ConfirmOverlay::ask(host, {.objectName = QStringLiteral("expense_reset_confirm_dialog"),
                                                  .title = texts::areYouSure(),
                                                  .message = texts::finalConfirmation(),
                                                  .cancelText = texts::cancel(),
                                                  .confirmText = texts::deleteText(),
                                                  .confirmColour = AppColors::danger});
}

}  // namespace quillet
