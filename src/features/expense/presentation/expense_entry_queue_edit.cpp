/*
 * Builds the draft data saved from an edited queue entry and works out the space at the bottom of
 * its screen. The data starts from the general queue edit rules, then the category name and
 * payment method are settled with what the screen has loaded.
 */
#include "features/expense/presentation/expense_entry_queue_edit.h"

#include "features/expense/presentation/desktop_expense_entry_rules.h"
#include "l10n/app_language.h"

#include <algorithm>

namespace quillet {

QString queueEditEntryCategoryName(const ExpenseEntryReady& form, const QueueEditEntryContext& context) {
    // A personal ledger or an unset category follows the general rule; only a chosen shared
    // category needs the lookups below.
    if (!context.ledger.isShared() || form.categoryId.isEmpty()) return queueEditCategoryName(form, context.ledger, std::nullopt);
    for (const SharedCategory& category : context.loadedSharedCategories.value_or(QList<SharedCategory>())) {
        if (category.id == form.categoryId) return category.name;
    }
    // The group's categories are not at hand: the draft still names the one it chose.
    const std::optional<ParsedExpenseData>& parsed = context.parsedData;
    // The draft's name is used only while its id is still the chosen one; after another pick it
    // would name the wrong category.
    if (parsed && parsed->isSharedLedger() && parsed->categoryId == form.categoryId && !parsed->category.isEmpty())
        return parsed->category;
    return tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"));
}

ParsedExpenseData queueEditEntryData(const ExpenseEntryReady& form, const QueueEditEntryContext& context) {
    ParsedExpenseData data = queueEditData(form, context.ledger, context.loadedSharedCategories);
    data.category = queueEditEntryCategoryName(form, context);
    // Methods that are not loaded count as unknown too, so the id is dropped in that case as well.
    const bool known = context.paymentMethods && context.paymentMethods->byId(data.paymentMethodId) != nullptr;
    if (!known) data.paymentMethodId.reset();
    return data;
}

QueueEditLayout queueEditLayout(double panelHeight, double keyboardInset, double safeInset) {
    QueueEditLayout layout;
    const bool panelShown = panelHeight > 0;
    layout.bottomEdge = panelShown ? std::max(panelHeight, keyboardInset) : keyboardInset;
    // A 300 panel over a 250 keyboard gives edge 300 and padding 16. With neither, the content
    // must clear the save bar and the safe inset. A keyboard alone leaves the bar visible.
    layout.bottomPadding = layout.bottomEdge > 0 ? 16 : kQueueEditSaveBarHeight + safeInset + 16;
    layout.saveBarVisible = !panelShown;
    return layout;
}

}  // namespace quillet
