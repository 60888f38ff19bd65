/*
 * Shows the outcome of an import in an overlay and tells the caller whether the user asked to undo
 * it; the undoing itself is left to the caller. show fills the card from top to bottom out of the
 * ImportResult, adding the optional parts only when they have content, then suspends until the
 * overlay is destroyed. The result is read only before that wait, and what comes back afterwards
 * is a shared flag that the Undo button sets.
 */
#include "features/settings/presentation/desktop/import_result_dialog.h"

#include "features/settings/presentation/data_management_texts.h"
#include "features/settings/presentation/desktop/data_management_dialog_title.h"
#include "features/spreadsheet/domain/import_result.h"
#include "theme/app_colors.h"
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

namespace texts = data_management_texts;

// Success alone is not enough: there must be at least one recorded expense or income id. A
// successful import with both id lists empty shows only Confirm.
bool ImportResultDialog::offersUndo(const ImportResult& result) {
    return result.isSuccess && (!result.importedExpenseIds.isEmpty() || !result.importedIncomeIds.isEmpty());
}

QCoro::Task<bool> ImportResultDialog::show(QWidget* context, const ImportResult& result) {
    QWidget* host = context ? context->window() : nullptr;
    if (!host) co_return false;
    QPointer<DialogOverlay> overlay = new DialogOverlay(host, QStringLiteral("import_result_dialog"));
    QWidget* card = overlay->card();
    QVBoxLayout* column = overlay->cardLayout();
    column->setSpacing(10);

    column->addLayout(dataManagementDialogTitle(card, result.isSuccess ? QStringLiteral("check_circle") : QStringLiteral("error"),
                                                result.isSuccess ? AppColors::success : AppColors::danger,
                                                result.isSuccess ? texts::importComplete() : texts::importFailed(),
                                                QStringLiteral("import_result_title")));

    column->addWidget(plainLabel(result.summary(), QStringLiteral("import_result_summary"), card));
    // successCount covers both kinds, so the expenses are what remains: 10 successes with 3
    // incomes give 7 expenses and 3 incomes. Without incomes the line would add nothing and is
    // left out.
    if (result.incomeCount > 0)
        column->addWidget(plainLabel(texts::splitLine(result.successCount - result.incomeCount, result.incomeCount),
                                     QStringLiteral("import_result_split"), card, 13));
    for (const QString& notice : result.notices)
        column->addWidget(plainLabel(QStringLiteral("• ") + notice, QStringLiteral("import_result_notice"), card, 13));
    if (!result.errors.isEmpty()) {
        column->addWidget(plainLabel(texts::errorLabel(), QStringLiteral("import_result_error_label"), card, 13, QFont::Bold));
        // With 8 errors, 5 are listed and the line after them counts the other 3. With exactly 5
        // there is no such line.
        const int shown = std::min<int>(kShownErrors, int(result.errors.size()));
        for (int index = 0; index < shown; ++index)
            column->addWidget(plainLabel(QStringLiteral("• ") + result.errors[index], QStringLiteral("import_result_error"), card, 13));
        if (result.errors.size() > kShownErrors)
            column->addWidget(plainLabel(texts::moreErrors(int(result.errors.size()) - kShownErrors),
                                         QStringLiteral("import_result_more_errors"), card, 13));
    }

    // False unless Undo is pressed, so Confirm and a dismissal need no code of their own. The
    // shared pointer keeps the flag readable after the overlay and its handlers are gone.
    auto undone = std::make_shared<bool>(false);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    if (offersUndo(result)) {
        auto* undo = new QPushButton(texts::undo(), card);
        undo->setObjectName(QStringLiteral("import_result_undo"));
        undo->setProperty("outlined", true);
        undo->setCursor(Qt::PointingHandCursor);
        QObject::connect(undo, &QPushButton::clicked, overlay, [overlay, undone] {
            *undone = true;
            overlay->closeOverlay();
        });
        buttons->addWidget(undo);
    }
    auto* confirm = new QPushButton(texts::confirm(), card);
    confirm->setObjectName(QStringLiteral("import_result_confirm"));
    confirm->setCursor(Qt::PointingHandCursor);
    QObject::connect(confirm, &QPushButton::clicked, overlay, [overlay] { overlay->closeOverlay(); });
    buttons->addWidget(confirm);
    column->addLayout(buttons);

    overlay->fit();
    // Confirm takes the focus, so the keyboard does not land on Undo first.
    confirm->setFocus();
    // Resumes however the overlay came to be destroyed; only the flag is used from here on.
    co_await untilDestroyed(overlay.data());
    co_return *undone;
}

}  // namespace quillet
