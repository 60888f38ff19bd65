/*
 * Shows what a change of budget cycle leads to and asks for confirmation. The dialog only displays
 * the two cycles and the category count it is given; calculating the cycles and saving the change
 * are left to the caller. Its answer starts as false and only the confirm button makes it true, so
 * each way of closing without confirming counts as a refusal. The static method opens the dialog,
 * waits for it to finish and returns that answer.
 */
#include "features/budget/presentation/desktop/budget_cycle_confirm_dialog.h"

#include "features/budget/presentation/basic_budget_settings_texts.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quillet {

// Both cycles are read only while the labels are being built and are not kept, so the dialog does
// not follow later changes to them.
BudgetCycleConfirmDialog::BudgetCycleConfirmDialog(const BudgetCycle& current, const BudgetCycle& next,
                                                   int categoryBudgetCount, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("budget_cycle_confirm_dialog"));
    setModal(true);
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(plainLabel(tr3(QStringLiteral("주기 변경"), QStringLiteral("周期の変更"), QStringLiteral("Change cycle")),
                                 QStringLiteral("budget_cycle_confirm_title"), this, 17, QFont::DemiBold));
    layout->addWidget(plainLabel(tr3(QStringLiteral("오늘부터 새 주기가 시작돼요. 과거 통계는 그대로 유지됩니다."),
                                     QStringLiteral("今日から新しい周期が始まります。過去の統計はそのまま維持されます。"),
                                     QStringLiteral("A new cycle starts today. Past statistics stay unchanged.")),
                                 QStringLiteral("budget_cycle_confirm_message"), this));
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("budget_cycle_confirm_box"));
    // Naming the box in the selector keeps the background and the rounded corners off the labels
    // inside it, which are QFrames too.
    box->setStyleSheet(QStringLiteral("QFrame#budget_cycle_confirm_box { background: %1; border-radius: 12px; }")
                           .arg(cssColour(QColor(0, 180, 180, 30))));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(4);
    column->addWidget(mutedLabel(tr3(QStringLiteral("새 진행 주기 (오늘 포함)"), QStringLiteral("新しい進行中サイクル (今日を含む)"),
                                     QStringLiteral("New active cycle (includes today)")),
                                 QStringLiteral("budget_cycle_confirm_current_label"), box));
    column->addWidget(plainLabel(basic_budget_texts::cycleRange(current), QStringLiteral("budget_cycle_confirm_current"), box, 15,
                                 QFont::Bold));
    column->addSpacing(6);
    column->addWidget(mutedLabel(tr3(QStringLiteral("다음 주기"), QStringLiteral("次のサイクル"), QStringLiteral("Next cycle")),
                                 QStringLiteral("budget_cycle_confirm_next_label"), box));
    column->addWidget(plainLabel(basic_budget_texts::cycleRange(next), QStringLiteral("budget_cycle_confirm_next"), box, 14));
    layout->addWidget(box);
    // With a count of 0 the line is left out altogether, so the dialog takes no extra height for
    // it.
    if (categoryBudgetCount > 0) {
        layout->addWidget(mutedLabel(basic_budget_texts::cycleConfirmCategoryLine(categoryBudgetCount),
                                     QStringLiteral("budget_cycle_confirm_categories"), this));
    }
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("budget_cycle_confirm_cancel"));
    cancel->setProperty("outlined", true);
    // Neither button may become the default one, so a stray Enter does not press confirm and the
    // change needs a deliberate choice.
    cancel->setAutoDefault(false);
    auto* confirm = new QPushButton(tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")), this);
    confirm->setObjectName(QStringLiteral("budget_cycle_confirm_ok"));
    confirm->setAutoDefault(false);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] {
        _answer = false;
        done(QDialog::Rejected);
    });
    connect(confirm, &QPushButton::clicked, this, [this] {
        // The answer has to be in place before done, which emits finished and so wakes the
        // coroutine that reads it.
        _answer = true;
        done(QDialog::Accepted);
    });
}

// The cycles are taken by value, so the coroutine holds its own copies and does not depend on the
// caller's objects.
QCoro::Task<std::optional<bool>> BudgetCycleConfirmDialog::ask(QWidget* parent, BudgetCycle current, BudgetCycle next,
                                                                int categoryBudgetCount) {
    QPointer<BudgetCycleConfirmDialog> dialog = new BudgetCycleConfirmDialog(current, next, categoryBudgetCount, parent);
    // Returns at once instead of blocking; the wait takes place in the co_await below while the
    // event loop keeps running.
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    // The guarded pointer is null when the dialog was deleted during the wait. That case gives an
    // empty optional, distinct from the false of a cancelled dialog.
    if (!dialog) co_return std::nullopt;
    const bool answer = dialog->answer();
    // Deletion is put off to the event loop because the coroutine may have been resumed from
    // within the dialog's own finished signal. A finished dialog is not deleted by closing alone,
    // so without this it would stay until its parent goes.
    dialog->deleteLater();
    co_return answer;
}

}  // namespace quillet
