/*
 * Prints the entry form's states as one-line text for logs and looks up the chosen category. A set
 * of text() overloads renders single values, two templates extend them to optionals and lists, and
 * Printer collects labelled fields into "Name(a: 1, b: 2)". The toString functions pick the
 * variant's current alternative and feed its fields to a Printer in a fixed order. Nothing here
 * changes a state.
 */
#include "features/expense/presentation/expense_entry_ui_state.h"

#include <QStringList>

namespace quillet {

namespace {

// Pass text as QString: a bare string literal would choose the bool overload, because pointer to
// bool is a built-in conversion and wins over constructing a QString.
QString text(const QString& value) { return value; }
QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString text(qint64 value) { return QString::number(value); }
QString text(int value) { return QString::number(value); }
QString text(const QDateTime& value) { return value.toString(Qt::ISODateWithMs); }
QString text(ExpenseInputSource value) { return toString(value); }
// The two-argument arg() fills both places in one pass, so a "%2" inside an id is not replaced by
// the name.
QString text(const Category& value) { return QStringLiteral("Category(id: %1, name: %2)").arg(value.id, value.name); }
QString text(const PurchaseItem& value) { return value.toString(); }
QString text(const FixedExpense& value) { return value.toString(); }
// An expense is printed by its id alone, which keeps a ready form that carries its original on a
// readable line.
QString text(const Expense& value) { return QStringLiteral("Expense(id: %1)").arg(value.id ? QString::number(*value.id) : QStringLiteral("null")); }

// The overloads for the contained types have to stay above the two templates: for Qt and built-in
// types, lookup finds only what is declared before this point.
template <typename T>
QString text(const std::optional<T>& value) {
    return value ? text(*value) : QStringLiteral("null");
}

// An empty list prints as "[]", two entries as "[a, b]".
template <typename T>
QString text(const QList<T>& values) {
    QStringList parts;
    for (const T& value : values) parts.append(text(value));
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

// "Name(first: 1, second: 2)".
class Printer {
public:
    explicit Printer(QString name) : _name(std::move(name)) {}
    template <typename T>
    Printer& field(const char* label, const T& value) {
        // Labels are plain text, not tied to the member, so a renamed field needs its label
        // changed by hand.
        _fields.append(QString::fromLatin1(label) + QStringLiteral(": ") + text(value));
        return *this;
    }
    QString done() const { return _name + u'(' + _fields.join(QStringLiteral(", ")) + u')'; }

private:
    QString _name;
    QStringList _fields;
};

}  // namespace

// Gives a copy, or none when the loaded list holds no category with the chosen id; categoryId
// itself is not touched.
std::optional<Category> ExpenseEntryReady::selectedCategory() const {
    for (const Category& category : categories) {
        if (category.id == categoryId) return category;
    }
    return std::nullopt;
}

// exactAmount is not printed: a form holding 12.75 shows "amount: 12".
QString ExpenseEntryReady::toString() const {
    return Printer(QStringLiteral("ExpenseEntryUiState.ready"))
        .field("amount", amount).field("store", store).field("categoryId", categoryId).field("date", date)
        .field("memo", memo).field("categories", categories).field("items", items).field("isSaving", isSaving)
        .field("errorMessage", errorMessage).field("editingExpenseId", editingExpenseId)
        .field("originalExpense", originalExpense).field("registerAsFixedExpense", registerAsFixedExpense)
        .field("savedDateBeforeFixedExpense", savedDateBeforeFixedExpense)
        .field("selectedFixedExpense", selectedFixedExpense).field("fixedExpenses", fixedExpenses)
        .field("installmentMonths", installmentMonths).field("installmentGroupId", installmentGroupId)
        .field("installmentCurrent", installmentCurrent).field("isEarlyPayoff", isEarlyPayoff)
        .field("isFixedExpense", isFixedExpense).field("fixedExpenseId", fixedExpenseId)
        .field("originalIsFixedExpense", originalIsFixedExpense)
        .field("showUnlinkFixedExpenseWarning", showUnlinkFixedExpenseWarning)
        .field("linkedExpenseCount", linkedExpenseCount).field("showInstallmentScopeDialog", showInstallmentScopeDialog)
        .field("inputSource", inputSource).field("aiSuggestedCategoryId", aiSuggestedCategoryId)
        .field("receiptImagePath", receiptImagePath).field("paymentMethodId", paymentMethodId)
        .field("isExcludedFromBudget", isExcludedFromBudget).field("showBudgetExclusionDialog", showBudgetExclusionDialog)
        .field("pendingBudgetExclusionValue", pendingBudgetExclusionValue).field("convertFromIncomeId", convertFromIncomeId)
        .done();
}

QString toString(const FixedExpenseChangeInfo& change) {
    if (const auto* created = std::get_if<FixedExpenseCreated>(&change)) {
        return Printer(QStringLiteral("FixedExpenseChangeInfo.created"))
            .field("name", created->name).field("amount", created->amount).field("paymentDay", created->paymentDay)
            .field("startYearMonth", created->startYearMonth).done();
    }
    // With two alternatives this get cannot fail; a third one would need its own branch above, or
    // std::get throws.
    const auto& changed = std::get<FixedExpenseFieldsChanged>(change);
    return Printer(QStringLiteral("FixedExpenseChangeInfo.fieldsChanged"))
        .field("name", changed.name).field("storeChanged", changed.storeChanged).field("amountChanged", changed.amountChanged)
        .field("dateChanged", changed.dateChanged).field("categoryChanged", changed.categoryChanged).done();
}

QString toString(const ExpenseEntryUiState& state) {
    if (std::holds_alternative<ExpenseEntryLoading>(state)) return QStringLiteral("ExpenseEntryUiState.loading()");
    if (const auto* ready = std::get_if<ExpenseEntryReady>(&state)) return ready->toString();
    if (const auto* saved = std::get_if<ExpenseEntrySaved>(&state)) {
        return Printer(QStringLiteral("ExpenseEntryUiState.saved"))
            .field("savedExpenseId", saved->savedExpenseId).field("savedDate", saved->savedDate)
            .field("fixedExpenseChange", saved->fixedExpenseChange ? toString(*saved->fixedExpenseChange) : QStringLiteral("null"))
            .done();
    }
    // Error is the one alternative left after the three checks above.
    return Printer(QStringLiteral("ExpenseEntryUiState.error")).field("message", std::get<ExpenseEntryError>(state).message).done();
}

}  // namespace quillet
