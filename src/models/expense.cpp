/*
 * Moves an expense between its database row and memory, and derives changed copies from it.
 * fromMap resolves the receipt path, and toMap turns it back into the stored form. copyWith
 * replaces just the values it is given, whereas editedFrom takes over a complete set from the
 * entry screen and stamps the time. Neither writes anything: the caller has to store the returned
 * copy.
 */
#include "models/expense.h"

#include "core/text/inline_memo.h"
#include "models/expense_image_path_helper.h"
#include "models/row_values.h"
#include "platform/clock/clock.h"

namespace quillet {

using namespace RowValues;

// Reads more than toMap writes, so an expense rebuilt from toMap's row alone loses its image
// upload and purge times.
Expense Expense::fromMap(const Row& row) {
    Expense expense;
    expense.id = optionalInteger(row, QStringLiteral("id"));
    expense.store = requiredText(row, QStringLiteral("store"));
    expense.amount = requiredNumber(row, QStringLiteral("amount"));
    // Three steps: the categoryId column, then the category column, then "other". A row with only
    // category "food" gets "food"; one with neither gets "other".
    expense.categoryId = optionalText(row, QStringLiteral("categoryId"))
                             .value_or(optionalText(row, QStringLiteral("category")).value_or(QStringLiteral("other")));
    expense.date = requiredInteger(row, QStringLiteral("date"));
    expense.originalText = optionalText(row, QStringLiteral("originalText"));
    // A path outside the receipts folder resolves to none (not this device's
    // file); the record keeps it as stored, so a save does not drop it.
    const std::optional<QString> storedImage = optionalText(row, QStringLiteral("imagePath"));
    expense.imagePath = ExpenseImagePathHelper::resolve(storedImage);
    // When the column itself is absent, storedImage is absent too and the expense has no image.
    if (!expense.imagePath) expense.imagePath = storedImage;
    expense.items = PurchaseItemList::fromJson(optionalText(row, QStringLiteral("items")));
    expense.memo = optionalText(row, QStringLiteral("memo"));
    expense.isFixedExpense = flag(row, QStringLiteral("is_fixed_expense"));
    expense.fixedExpenseId = optionalText(row, QStringLiteral("fixed_expense_id"));
    expense.isInstallment = flag(row, QStringLiteral("is_installment"));
    expense.installmentMonths = optionalInteger(row, QStringLiteral("installment_months"));
    expense.installmentCurrent = optionalInteger(row, QStringLiteral("installment_current"));
    expense.installmentGroupId = optionalText(row, QStringLiteral("installment_group_id"));
    expense.isEarlyPayoff = flag(row, QStringLiteral("is_early_payoff"));
    expense.isExcludedFromBudget = flag(row, QStringLiteral("is_excluded_from_budget"));
    expense.createdAt = optionalTime(row, QStringLiteral("created_at"));
    expense.updatedAt = optionalTime(row, QStringLiteral("updated_at"));
    // Without a stored name the source stays absent rather than taking a default.
    if (const auto source = optionalText(row, QStringLiteral("input_source")))
        expense.inputSource = expenseInputSourceFromName(*source);
    expense.aiSuggestedCategoryId = optionalText(row, QStringLiteral("ai_suggested_category_id"));
    expense.paymentMethodId = optionalText(row, QStringLiteral("payment_method_id"));
    // This and the purge time are read only; toMap leaves both columns out.
    expense.imageUploadedAt = optionalTime(row, QStringLiteral("image_uploaded_at"));
    expense.imagePurgedAt = optionalTime(row, QStringLiteral("image_purged_at"));
    expense.cloudId = optionalText(row, QStringLiteral("cloud_id"));
    return expense;
}

// Catches everything fromMap throws, not just format errors, so one bad row need not stop a caller
// that reads many.
Result<Expense> Expense::tryFromMap(const Row& row) {
    try {
        return Success<Expense>{fromMap(row)};
    } catch (...) {
        // Has to be called inside the handler: it is given only the prefix, and the exception is
        // current only here.
        return failureFromCurrent(QStringLiteral("Failed to read expense: "));
    }
}

// Absent optionals passed through nullable() are still listed as columns, so an update with this
// row also clears a value that was removed, such as a memo. A new expense has no id yet and
// carries a null one. The image path goes through toRelative, undoing the resolving done in
// fromMap.
Row Expense::toMap() const {
    Row row{
        {QStringLiteral("id"), nullable(id)},
        {QStringLiteral("store"), store},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("categoryId"), categoryId},
        {QStringLiteral("date"), date},
        {QStringLiteral("originalText"), nullable(originalText)},
        {QStringLiteral("imagePath"), nullable(ExpenseImagePathHelper::toRelative(imagePath))},
        {QStringLiteral("items"), PurchaseItemList::toJson(items)},
        {QStringLiteral("memo"), nullable(memo)},
        {QStringLiteral("is_fixed_expense"), flagValue(isFixedExpense)},
        {QStringLiteral("fixed_expense_id"), nullable(fixedExpenseId)},
        {QStringLiteral("is_installment"), flagValue(isInstallment)},
        {QStringLiteral("installment_months"), nullable(installmentMonths)},
        {QStringLiteral("installment_current"), nullable(installmentCurrent)},
        {QStringLiteral("installment_group_id"), nullable(installmentGroupId)},
        {QStringLiteral("is_early_payoff"), flagValue(isEarlyPayoff)},
        {QStringLiteral("is_excluded_from_budget"), flagValue(isExcludedFromBudget)},
        {QStringLiteral("created_at"), timeValue(createdAt)},
        {QStringLiteral("updated_at"), timeValue(updatedAt)},
        {QStringLiteral("input_source"),
         inputSource ? QVariant(expenseInputSourceName(*inputSource)) : QVariant()},
        {QStringLiteral("ai_suggested_category_id"), nullable(aiSuggestedCategoryId)},
        {QStringLiteral("payment_method_id"), nullable(paymentMethodId)},
    };
    // Set apart from the other optionals because a null would overwrite the stored id. It follows
    // that a cloud id cannot be removed through this row.
    if (cloudId) row.set(QStringLiteral("cloud_id"), *cloudId);
    return row;
}

// An absent field in `changes` means keep, so no installment value can be cleared this way; only
// the image path has its own clearing flag. updatedAt is not touched, unlike in editedFrom.
Expense Expense::copyWith(const Changes& changes) const {
    Expense copy = *this;
    if (changes.amount) copy.amount = *changes.amount;
    if (changes.cloudId) copy.cloudId = changes.cloudId;
    if (changes.installmentCurrent) copy.installmentCurrent = changes.installmentCurrent;
    if (changes.installmentGroupId) copy.installmentGroupId = changes.installmentGroupId;
    if (changes.installmentMonths) copy.installmentMonths = changes.installmentMonths;
    // The flag changes alone: switching it off leaves the months, the current installment and the
    // group id as they were unless they are given too.
    if (changes.isInstallment) copy.isInstallment = *changes.isInstallment;
    // Only the path in the copy is dropped; the receipt file and the image times stay.
    if (changes.clearImagePath) copy.imagePath.reset();
    return copy;
}

// Assigns every field of `edit` without checking whether it was filled in, so the caller must
// supply all of them. An absent paymentMethodId removes the stored one, and a default-made Edit
// would set the amount to 0. Fields that Edit lacks, such as the id, cloudId, imagePath, createdAt
// and installmentCurrent, come from `stored`.
Expense Expense::editedFrom(const Expense& stored, const Edit& edit) {
    Expense edited = stored;
    edited.amount = edit.amount;
    edited.categoryId = edit.categoryId;
    edited.date = edit.date;
    edited.fixedExpenseId = edit.fixedExpenseId;
    edited.installmentMonths = edit.installmentMonths;
    edited.isExcludedFromBudget = edit.isExcludedFromBudget;
    edited.isFixedExpense = edit.isFixedExpense;
    edited.isInstallment = edit.isInstallment;
    edited.items = edit.items;
    // Only a memo of zero length becomes absent: "" is dropped, while a single space is kept.
    edited.memo = edit.memo && !edit.memo->isEmpty() ? edit.memo : std::nullopt;
    edited.paymentMethodId = edit.paymentMethodId;
    edited.store = edit.store;
    // Stamped even when the edit changed no value, and operator== compares it, so the result can
    // differ from `stored` by the time alone.
    edited.updatedAt = Instant::fromMicrosecondsSinceEpoch(Clock::current().nowMicrosecondsSinceEpoch());
    return edited;
}

// Builds the line for display and leaves the memo itself unchanged. An absent memo stays absent
// instead of becoming an empty text.
std::optional<QString> Expense::memoInline() const {
    if (!memo) return std::nullopt;
    return inlineMemo(*memo);
}

}  // namespace quillet
