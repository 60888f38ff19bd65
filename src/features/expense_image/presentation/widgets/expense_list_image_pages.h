#pragma once

#include "features/expense_image/data/expense_list_image_loader.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"

#include <QPointer>

namespace quillet {

class ProviderContainer;

// The viewer pages of an expense row's strip: the receipt when it counts
// (deletable only for a stored personal expense), then every photo memo.
// After a deletion the data version is raised while `owner` still lives.
QList<ExpenseImageViewerItem> expenseListImagePages(ProviderContainer& container, const Expense& expense,
                                                    const std::optional<QString>& groupId,
                                                    const ExpenseListImageLoad& load, QPointer<QObject> owner);

// Opens the viewer over those pages on the page of the clicked tile; none
// when the expense has no page.
ExpenseImageViewerScreen* openExpenseListImageViewer(ProviderContainer& container, QWidget* from, const Expense& expense,
                                                     const std::optional<QString>& groupId,
                                                     const ExpenseListImageLoad& load, int tileIndex);

}  // namespace quillet
