/*
 * Holds the rules of the custom budget form. The form is filled from an existing budget or with
 * defaults, its setters keep dependent fields in step during editing, and build() checks the input
 * in a fixed order and gives either the first failure or the finished budget. The free functions
 * then compare that budget with the existing one to decide whether the user has to choose how the
 * change applies.
 */
#include "features/budget/presentation/custom_budget_edit_form.h"

#include "l10n/app_language.h"

#include <QSet>
#include <QTime>

namespace quillet {

namespace {

QString isoText(QDate date) { return QDateTime(date, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

std::optional<qint64> positiveNumber(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < 1) return std::nullopt;
    return value;
}

}  // namespace

QString toString(CustomBudgetEditField field) {
    // The enum value is the index, so these names must keep the order of the enum: endDate is 3
    // and gives "_EditField.endDate".
    static const char* const names[] = {"name", "amount", "categories", "endDate", "interval"};
    return QStringLiteral("_EditField.") + QLatin1String(names[static_cast<int>(field)]);
}

CustomBudgetEditForm CustomBudgetEditForm::initial(const std::optional<CustomBudgetEntity>& existing, QDate today) {
    CustomBudgetEditForm form;
    form.startDate = today;
    if (!existing) return form;
    form.nameText = existing->name;
    form.amountText = existing->amount >= 1 ? QString::number(existing->amount) : QString();
    form.emoji = existing->emoji.value_or(QStringLiteral("savings"));
    form.selectedCategoryIds.clear();
    // Repeats are dropped because toggleCategory() removes one entry at a time; a second copy
    // would leave the category selected.
    for (const QString& id : existing->categoryIds)
        if (!form.selectedCategoryIds.contains(id)) form.selectedCategoryIds << id;
    form.periodType = existing->periodType;
    // For a one-off budget this stays at the default, monthly, which is then what
    // chooseRecurring() switches to.
    if (existing->periodType != CustomBudgetPeriodType::oneOff) form.lastRecurringType = existing->periodType;
    form.startDate = existing->startDate.date();
    if (existing->endDate) form.endDate = existing->endDate->date();
    form.intervalDays = existing->recurIntervalDays.value_or(7);
    form.intervalText = QString::number(form.intervalDays);
    form.rolloverEnabled = existing->rolloverEnabled;
    return form;
}

// Sorts a copy, so the form itself keeps the order of choosing: "b, a" and "a, b" give the same
// text. Amount and interval go in as typed, so "100" and "0100" count as different.
QString CustomBudgetEditForm::snapshot() const {
    QStringList sorted = selectedCategoryIds;
    sorted.sort();
    return QStringList{nameText.trimmed(),
                       amountText,
                       emoji,
                       sorted.join(QLatin1Char(',')),
                       dbValueOf(periodType),
                       isoText(startDate),
                       endDate ? isoText(*endDate) : QString(),
                       intervalText,
                       rolloverEnabled ? QStringLiteral("true") : QStringLiteral("false")}
        .join(QLatin1Char('|'));
}

void CustomBudgetEditForm::toggleCategory(const QString& categoryId) {
    // Taking out a category and adding it again moves it to the end: [a, b] becomes [b], then [b,
    // a].
    if (!selectedCategoryIds.removeOne(categoryId)) selectedCategoryIds << categoryId;
}

// Sets both fields, so that a switch to one-off and back returns to this type.
void CustomBudgetEditForm::chooseRecurringType(CustomBudgetPeriodType type) {
    periodType = type;
    lastRecurringType = type;
}

void CustomBudgetEditForm::setStartDate(QDate date) {
    startDate = date;
    // An end date equal to the start stays: with an end on 10 June, a start on 10 June keeps it
    // and a start on 11 June clears it.
    if (endDate && *endDate < date) endDate.reset();
}

void CustomBudgetEditForm::setIntervalText(const QString& text) {
    intervalText = text;
    // After 14 is typed and the field is then emptied, the text is empty while intervalDays is
    // still 14. For everyNDays build() goes by the text and refuses it.
    if (const std::optional<qint64> days = positiveNumber(text)) intervalDays = *days;
}

// A negative number comes back as typed, so compare with zero instead of testing for it: build()
// refuses -5 just like 0.
qint64 CustomBudgetEditForm::amount() const {
    bool ok = false;
    const qint64 value = amountText.toLongLong(&ok);
    return ok ? value : 0;
}

std::optional<qint64> CustomBudgetEditForm::intervalFromText() const { return positiveNumber(intervalText); }

std::variant<CustomBudgetEditFlag, CustomBudgetEntity> CustomBudgetEditForm::build(
    const std::optional<CustomBudgetEntity>& existing, const QString& newId) const {
    const QString name = nameText.trimmed();
    const qint64 typedAmount = amount();
    if (name.isEmpty())
        return CustomBudgetEditFlag{CustomBudgetEditField::name,
                                    tr3(QStringLiteral("이름을 입력해주세요"), QStringLiteral("名前を入力してください"),
                                        QStringLiteral("Please enter a name"))};
    if (typedAmount <= 0)
        return CustomBudgetEditFlag{CustomBudgetEditField::amount,
                                    tr3(QStringLiteral("금액을 입력해주세요"), QStringLiteral("金額を入力してください"),
                                        QStringLiteral("Please enter an amount"))};
    if (selectedCategoryIds.isEmpty())
        return CustomBudgetEditFlag{CustomBudgetEditField::categories,
                                    tr3(QStringLiteral("카테고리를 하나 이상 선택해주세요"),
                                        QStringLiteral("カテゴリーを1つ以上選択してください"),
                                        QStringLiteral("Please select at least one category"))};
    // This check is what allows endDate to be dereferenced without a further test when the budget
    // is filled in below.
    if (periodType == CustomBudgetPeriodType::oneOff && !endDate)
        return CustomBudgetEditFlag{CustomBudgetEditField::endDate,
                                    tr3(QStringLiteral("종료일을 선택해주세요"), QStringLiteral("終了日を選択してください"),
                                        QStringLiteral("Please select an end date"))};
    const std::optional<qint64> interval = intervalFromText();
    if (periodType == CustomBudgetPeriodType::everyNDays && !interval)
        return CustomBudgetEditFlag{CustomBudgetEditField::interval,
                                    tr3(QStringLiteral("반복 간격은 1일 이상이어야 해요"),
                                        QStringLiteral("間隔は1日以上にしてください"),
                                        QStringLiteral("Interval must be at least 1 day"))};

    CustomBudgetEntity budget;
    // An edit keeps the id, and further down the creation time, of the existing budget.
    budget.id = existing ? existing->id : newId;
    budget.name = name;
    budget.emoji = emoji;
    budget.amount = typedAmount;
    budget.categoryIds = selectedCategoryIds;
    budget.periodType = periodType;
    budget.startDate = QDateTime(startDate, QTime(0, 0));
    // What the other period kind used stays in the form but is not saved.
    if (periodType == CustomBudgetPeriodType::oneOff) budget.endDate = QDateTime(*endDate, QTime(0, 0));
    if (periodType == CustomBudgetPeriodType::everyNDays) budget.recurIntervalDays = interval;
    budget.rolloverEnabled = periodType != CustomBudgetPeriodType::oneOff && rolloverEnabled;
    if (existing) budget.createdAt = existing->createdAt;
    return budget;
}

bool sameCategoryIds(const QStringList& a, const QStringList& b) {
    // As sets, [a, b, b] and [b, a] are equal.
    const QSet<QString> left(a.begin(), a.end());
    const QSet<QString> right(b.begin(), b.end());
    return left == right;
}

// A new name or emoji alone gives false, and so does a move from monthly to everyNDays. Without an
// existing budget there is nothing to compare, which also gives false.
bool customBudgetSettingsChanged(const std::optional<CustomBudgetEntity>& existing, const CustomBudgetEntity& candidate) {
    if (!existing) return false;
    return candidate.amount != existing->amount || !sameCategoryIds(candidate.categoryIds, existing->categoryIds) ||
           candidate.rolloverEnabled != existing->rolloverEnabled;
}

// The candidate's type decides, not the existing one: a recurring budget turned into a one-off is
// not asked about, even with a new amount.
bool asksApplyMode(const std::optional<CustomBudgetEntity>& existing, const CustomBudgetEntity& candidate) {
    return existing && candidate.periodType != CustomBudgetPeriodType::oneOff &&
           customBudgetSettingsChanged(existing, candidate);
}

}  // namespace quillet
