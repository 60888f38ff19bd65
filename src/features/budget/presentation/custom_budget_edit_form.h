#pragma once

#include "features/budget/domain/budget_mode.h"
#include "features/budget/domain/custom_budget_entity.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace quillet {

// What the custom budget edit sheet closes with.
struct CustomBudgetEditResult {
    CustomBudgetEntity budget;  // for a delete: the existing budget as it was
    CustomBudgetApplyMode applyMode = CustomBudgetApplyMode::currentPeriod;
    bool isNew = false;
    bool isDeleted = false;
};

// The parts of the form a failed check points at, in the order they are checked.
enum class CustomBudgetEditField { name, amount, categories, endDate, interval };
// "_EditField.name", "_EditField.endDate", ... (logs and test output).
QString toString(CustomBudgetEditField field);

// The first failed check: which part and what to tell the user.
struct CustomBudgetEditFlag {
    CustomBudgetEditField field;
    QString message;
};

// The working copy of the custom budget edit sheet, without widgets: the
// sheet writes into it and reads it back, so its rules can be tested alone.
struct CustomBudgetEditForm {
    QString nameText;
    QString amountText;
    QString emoji = QStringLiteral("savings");
    QStringList selectedCategoryIds;  // in the order chosen; an existing budget's stored order first
    CustomBudgetPeriodType periodType = CustomBudgetPeriodType::monthly;
    // The recurring type "Repeat" returns to.
    CustomBudgetPeriodType lastRecurringType = CustomBudgetPeriodType::monthly;
    QDate startDate;
    std::optional<QDate> endDate;
    QString intervalText = QStringLiteral("7");
    qint64 intervalDays = 7;
    bool rolloverEnabled = false;

    // A new budget starts monthly from today with the icon "savings", an
    // interval of 7 and rollover off.
    static CustomBudgetEditForm initial(const std::optional<CustomBudgetEntity>& existing, QDate today);

    bool isRecurring() const { return periodType != CustomBudgetPeriodType::oneOff; }
    // The nine values that count as the user's input, joined with "|": the
    // categories sorted (order is no change), the name trimmed.
    QString snapshot() const;

    void toggleCategory(const QString& categoryId);
    void chooseOneOff() { periodType = CustomBudgetPeriodType::oneOff; }
    void chooseRecurring() { periodType = lastRecurringType; }
    void chooseRecurringType(CustomBudgetPeriodType type);
    // A later start date drops an end date before it.
    void setStartDate(QDate date);
    // The interval follows the text only while it reads as a whole number of at least 1.
    void setIntervalText(const QString& text);

    // The amount as a whole number; anything else (empty, too long) is 0.
    qint64 amount() const;
    // The interval text as a whole number of at least 1, else none.
    std::optional<qint64> intervalFromText() const;
    // The first broken rule, or the budget to save. `newId` is used only
    // without an existing budget.
    std::variant<CustomBudgetEditFlag, CustomBudgetEntity> build(const std::optional<CustomBudgetEntity>& existing,
                                                                 const QString& newId) const;
};

// Whether an edit changed what the current period counts: the amount, the
// category set (order and repeats aside) or rollover.
bool customBudgetSettingsChanged(const std::optional<CustomBudgetEntity>& existing, const CustomBudgetEntity& candidate);
bool sameCategoryIds(const QStringList& a, const QStringList& b);
// The apply-mode question is asked only for an edit of a recurring budget
// that changed its settings.
bool asksApplyMode(const std::optional<CustomBudgetEntity>& existing, const CustomBudgetEntity& candidate);

}  // namespace quillet
