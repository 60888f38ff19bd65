#include "features/expense/presentation/desktop_expense_entry_rules.h"

#include "l10n/app_language.h"
#include "models/purchase_item.h"

#include <QMetaType>

#include <cmath>

namespace quillet {

DesktopEntryMode desktopEntryModeOf(bool queueEditMode, bool hasDetailId, bool hasEditId) {
    if (queueEditMode) return DesktopEntryMode::queueEdit;
    if (hasDetailId) return DesktopEntryMode::detail;
    if (hasEditId) return DesktopEntryMode::edit;
    return DesktopEntryMode::fresh;
}

QString desktopEntryTitle(DesktopEntryMode mode) {
    switch (mode) {
        case DesktopEntryMode::queueEdit: return tr3(QStringLiteral("지출 편집"), QStringLiteral("支出編集"), QStringLiteral("Edit Expense"));
        case DesktopEntryMode::detail: return tr3(QStringLiteral("지출 상세"), QStringLiteral("支出詳細"), QStringLiteral("Expense Details"));
        case DesktopEntryMode::edit: return tr3(QStringLiteral("지출 수정"), QStringLiteral("支出修正"), QStringLiteral("Edit Expense"));
        case DesktopEntryMode::fresh: break;
    }
    return tr3(QStringLiteral("지출 입력"), QStringLiteral("支出入力"), QStringLiteral("Add Expense"));
}

bool desktopEntryHasUnsavedInput(const ExpenseEntryUiState& state, bool hasDroppedImage) {
    const auto* form = std::get_if<ExpenseEntryReady>(&state);
    if (!form) return false;
    if (!form->originalExpense) {
        return form->amount > 0 || !form->store.trimmed().isEmpty() || !form->memo.trimmed().isEmpty() || !form->items.isEmpty() ||
               hasDroppedImage;
    }
    const Expense& stored = *form->originalExpense;
    const std::optional<int> storedMonths =
        stored.isInstallment && stored.installmentMonths ? std::optional<int>(int(*stored.installmentMonths)) : std::nullopt;
    return form->amount != qint64(std::trunc(stored.amount)) || form->store != stored.store ||
           form->memo != stored.memo.value_or(QString()) || form->categoryId != stored.categoryId ||
           form->date.toMSecsSinceEpoch() != stored.date || form->isExcludedFromBudget != stored.isExcludedFromBudget ||
           form->registerAsFixedExpense != stored.fixedExpenseId.has_value() || form->installmentMonths != storedMonths ||
           PurchaseItemList::toJson(form->items) != PurchaseItemList::toJson(stored.items) ||
           form->paymentMethodId != stored.paymentMethodId.value_or(QString());
}

qint64 desktopEntryAmountFromText(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') digits.append(c);
    }
    bool ok = false;
    const qint64 amount = digits.toLongLong(&ok);
    return ok ? amount : 0;
}

QString queueEditCategoryName(const ExpenseEntryReady& form, const LedgerRef& ledger,
                              const std::optional<QList<SharedCategory>>& sharedCategories) {
    const QString other = tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"));
    if (form.categoryId.isEmpty()) return other;
    if (ledger.isShared()) {
        for (const SharedCategory& category : sharedCategories.value_or(QList<SharedCategory>())) {
            if (category.id == form.categoryId) return category.name;
        }
        return other;
    }
    if (const std::optional<Category> chosen = form.selectedCategory()) return chosen->name;
    for (const Category& category : form.categories) {
        if (category.name == other) return category.name;
    }
    return form.categories.isEmpty() ? other : form.categories.first().name;
}

ParsedExpenseData queueEditData(const ExpenseEntryReady& form, const LedgerRef& ledger,
                                const std::optional<QList<SharedCategory>>& sharedCategories) {
    ParsedExpenseData data;
    data.store = form.store;
    data.amount = double(form.amount);
    data.category = queueEditCategoryName(form, ledger, sharedCategories);
    data.date = form.date.toString(QStringLiteral("yyyy-MM-dd"));
    data.time = form.date.toString(QStringLiteral("HH:mm"));
    if (!form.items.isEmpty()) data.purchaseItems = form.items;
    data.isExcludedFromBudget = form.isExcludedFromBudget;
    data.ledgerKind = ledger.isShared() ? QStringLiteral("shared") : QStringLiteral("personal");
    if (!form.categoryId.isEmpty()) data.categoryId = form.categoryId;
    data.sharedLedgerId = ledger.sharedGroupId;
    data.dateFromCapture = false;
    if (!form.memo.isEmpty()) data.memo = form.memo;
    if (!form.paymentMethodId.isEmpty()) data.paymentMethodId = form.paymentMethodId;
    return data;
}

QVariantMap queueEditResult(const QString& batchItemId, const ParsedExpenseData& data) {
    return {{QStringLiteral("batchItemId"), batchItemId}, {QStringLiteral("updatedData"), QVariant::fromValue(data)}};
}

}  // namespace quillet
