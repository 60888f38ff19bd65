/*
 * Works out what the desktop entry form needs from its state: the screen's mode and title, whether
 * closing would lose input, how amount text and numbers convert, and what a queue edit hands back.
 * The two amount functions are a pair: text written by one must be readable by the other, so both
 * need the same withCents for a given ledger. For a queue edit, the category name is resolved
 * first, goes into the parsed data with the other form values, and the data is then wrapped under
 * the queue item's id. Results depend on the arguments and the app language, with no state kept
 * between calls.
 */
#include "features/expense/presentation/desktop_expense_entry_rules.h"

#include "l10n/app_language.h"
#include "models/purchase_item.h"

#include <QLocale>
#include <QMetaType>
#include <QRegularExpression>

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
        // Leaves the switch for the return below, so a value outside the enum also gets the title
        // of a new entry.
        case DesktopEntryMode::fresh: break;
    }
    return tr3(QStringLiteral("지출 입력"), QStringLiteral("支出入力"), QStringLiteral("Add Expense"));
}

// A state other than ExpenseEntryReady holds no form, so it counts as nothing to lose. The
// presence of originalExpense then picks the test: without one, any content counts; with one, only
// differences do.
bool desktopEntryHasUnsavedInput(const ExpenseEntryUiState& state, bool hasDroppedImage) {
    const auto* form = std::get_if<ExpenseEntryReady>(&state);
    if (!form) return false;
    if (!form->originalExpense) {
        // Text made only of blanks is not input here, while the comparison with a stored expense
        // below is exact and sees added blanks.
        return form->amount > 0 || !form->store.trimmed().isEmpty() || !form->memo.trimmed().isEmpty() || !form->items.isEmpty() ||
               hasDroppedImage;
    }
    const Expense& stored = *form->originalExpense;
    // Months count only when the stored expense is marked as an installment, so a month count left
    // on an unmarked one reads as none and matches a form without installments.
    const std::optional<int> storedMonths =
        stored.isInstallment && stored.installmentMonths ? std::optional<int>(int(*stored.installmentMonths)) : std::nullopt;
    // Absent and empty must compare equal for the memo and the payment method: the form holds a
    // plain string where the stored expense holds an optional. Items are compared through their
    // JSON, so a difference that the JSON does not carry is not seen.
    return form->amountToStore() != stored.amount || form->store != stored.store ||
           form->memo != stored.memo.value_or(QString()) || form->categoryId != stored.categoryId ||
           form->date.toMSecsSinceEpoch() != stored.date || form->isExcludedFromBudget != stored.isExcludedFromBudget ||
           form->registerAsFixedExpense != stored.fixedExpenseId.has_value() || form->installmentMonths != storedMonths ||
           PurchaseItemList::toJson(form->items) != PurchaseItemList::toJson(stored.items) ||
           form->paymentMethodId != stored.paymentMethodId.value_or(QString());
}

DesktopTypedAmount desktopEntryAmountFromText(const QString& text, bool withCents) {
    // Either plain digits or groups of three after the first comma: "1200" and "12,345" match,
    // "12,99" and "1234,567" do not. The empty string matches too, which lets a blank field and
    // ".5" through.
    static const QRegularExpression grouped(QStringLiteral("^(\\d*|\\d{1,3}(,\\d{3})+)$"));
    // Full-width digits and signs become their ASCII forms.
    const QString folded = text.normalized(QString::NormalizationForm_KC);
    QString kept;
    for (const QChar c : folded) {
        // The normalisation above turns a full-width hyphen into the ASCII one but leaves the
        // minus sign U+2212 as it is, so both are tested. This comes before the filter, which
        // would otherwise drop the sign and read "-500" as 500.
        if (c == u'-' || c == QChar(0x2212)) {
            return {0.0, tr3(QStringLiteral("금액은 음수로 입력할 수 없어요"), QStringLiteral("マイナスの金額は入力できません"),
                             QStringLiteral("An amount can't be negative"))};
        }
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',') kept.append(c);
    }
    const QStringList parts = kept.split(QLatin1Char('.'));
    if (parts.size() > 1 && !withCents) {
        return {0.0, tr3(QStringLiteral("소수점 없이 입력해 주세요"), QStringLiteral("小数点なしで入力してください"),
                         QStringLiteral("Enter the amount without decimals"))};
    }
    // Refuses "1.2.3" for its three parts, "12.345" for its third decimal, and "12.3," for the
    // comma after the point.
    if (parts.size() > 2 || (parts.size() == 2 && (parts[1].size() > 2 || parts[1].contains(QLatin1Char(','))))) {
        return {0.0, tr3(QStringLiteral("소수점 아래는 두 자리까지 입력할 수 있어요"), QStringLiteral("小数点以下は2桁まで入力できます"),
                         QStringLiteral("Use at most two decimal places"))};
    }
    if (!grouped.match(parts[0]).hasMatch()) {
        return {0.0, tr3(QStringLiteral("쉼표는 천 단위 구분에만 쓸 수 있어요"), QStringLiteral("カンマは3桁区切りにだけ使えます"),
                         withCents ? QStringLiteral("Commas only separate thousands; use a point for cents")
                                   : QStringLiteral("Commas only separate thousands"))};
    }
    QString number = parts[0];
    number.remove(QLatin1Char(','));
    if (parts.size() == 2) number += QLatin1Char('.') + parts[1];
    // With nothing typed the number is empty and the conversion fails, which gives 0 without a
    // refusal, so a blank field shows no error.
    bool ok = false;
    const double amount = QLocale::c().toDouble(number, &ok);
    // Beyond 2^53 a stored amount is no longer exact to the unit.
    if (ok && amount >= 9007199254740992.0) {
        return {0.0, tr3(QStringLiteral("금액이 너무 커요"), QStringLiteral("金額が大きすぎます"), QStringLiteral("The amount is too large"))};
    }
    return {ok ? amount : 0.0, std::nullopt};
}

QString desktopEntryAmountText(double amount, bool withCents) {
    if (amount <= 0) return QString();
    // The integer conversion writes every digit, where formatting the double by default would turn
    // 1234567 into exponent form. With cents, 12.0 gives "12" and 12.5 gives "12.50"; without
    // cents the fraction is cut off, not rounded.
    if (!withCents || amount == std::trunc(amount)) return QString::number(qint64(std::trunc(amount)));
    return QLocale::c().toString(amount, 'f', 2);
}

QString queueEditCategoryName(const ExpenseEntryReady& form, const LedgerRef& ledger,
                              const std::optional<QList<SharedCategory>>& sharedCategories) {
    const QString other = tr3(QStringLiteral("기타"), QStringLiteral("その他"), QStringLiteral("Other"));
    if (form.categoryId.isEmpty()) return other;
    if (ledger.isShared()) {
        // A list that is still loading is treated as empty, so the name falls back to the "Other"
        // label even though the form has a category id.
        for (const SharedCategory& category : sharedCategories.value_or(QList<SharedCategory>())) {
            if (category.id == form.categoryId) return category.name;
        }
        return other;
    }
    if (const std::optional<Category> chosen = form.selectedCategory()) return chosen->name;
    // Reached when the form's category id matches no selected category. A category named like the
    // "Other" label in the current language is preferred, then the first in the list, and the bare
    // label only when the list is empty.
    for (const Category& category : form.categories) {
        if (category.name == other) return category.name;
    }
    return form.categories.isEmpty() ? other : form.categories.first().name;
}

ParsedExpenseData queueEditData(const ExpenseEntryReady& form, const LedgerRef& ledger,
                                const std::optional<QList<SharedCategory>>& sharedCategories) {
    ParsedExpenseData data;
    data.store = form.store;
    data.amount = form.amountToStore();
    data.category = queueEditCategoryName(form, ledger, sharedCategories);
    data.date = form.date.toString(QStringLiteral("yyyy-MM-dd"));
    data.time = form.date.toString(QStringLiteral("HH:mm"));
    // Empty form values stay unset in the data instead of being stored as empty lists or strings;
    // the same holds for the category id, memo and payment method below.
    if (!form.items.isEmpty()) data.purchaseItems = form.items;
    data.isExcludedFromBudget = form.isExcludedFromBudget;
    data.ledgerKind = ledger.isShared() ? QStringLiteral("shared") : QStringLiteral("personal");
    if (!form.categoryId.isEmpty()) data.categoryId = form.categoryId;
    data.sharedLedgerId = ledger.sharedGroupId;
    // The date and time set above are the form's own values, so the data must not claim that they
    // came from a capture.
    data.dateFromCapture = false;
    if (!form.memo.isEmpty()) data.memo = form.memo;
    if (!form.paymentMethodId.isEmpty()) data.paymentMethodId = form.paymentMethodId;
    return data;
}

QVariantMap queueEditResult(const QString& batchItemId, const ParsedExpenseData& data) {
    return {{QStringLiteral("batchItemId"), batchItemId}, {QStringLiteral("updatedData"), QVariant::fromValue(data)}};
}

}  // namespace quillet
