/*
 * Builds a group's budget from a backend JSON row or a database row, derives its mode and converts
 * its category set to and from column text. The two fromMap overloads take the same steps through
 * paired helpers, one for each value type, so a reading rule changed in one helper has to change
 * in its twin. Missing numbers take defaults and numbers of the wrong kind throw, while an
 * unrecognized flag reads as false and an unusable id list as none. None stands for every
 * category, so an empty set is turned into none on both reading and writing.
 */
#include "features/shared_ledger/domain/shared_budget.h"

#include "base/error.h"
#include "base/json.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

// A number truncated to an integer, none when absent; text (or any other
// kind) where a number belongs fails the read.
std::optional<qint64> budgetNumber(const Json& row, const char* column) {
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return std::nullopt;
    // Whole numbers are read directly, since going through double would lose digits above 2^53.
    if (it->is_number_integer()) return it->get<qint64>();
    // The fraction is cut toward zero: 1500.9 gives 1500 and -2.5 gives -2.
    if (it->is_number()) return qint64(std::trunc(it->get<double>()));
    // A boolean counts as 1 or 0, so a true use_last_day_of_month passes the comparison with 1 in
    // fromMap.
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    throw Error(QStringLiteral("Shared budget column %1 is not a number").arg(QLatin1String(column)));
}

std::optional<qint64> budgetNumber(const Row& row, const QString& column) {
    const QVariant value = row.value(column);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Truncated before the cast because QVariant's own conversion to an integer rounds: 2.7
        // would become 3, while the JSON overload gives 2.
        return qint64(std::trunc(value.toDouble()));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return value.toLongLong();
    default:
        throw Error(QStringLiteral("Shared budget column %1 is not a number").arg(column));
    }
}

// Both decoders end here, which keeps an empty set from being read as a budget that includes no
// category.
std::optional<QSet<QString>> nonEmptyIds(QSet<QString> ids) {
    if (ids.isEmpty()) return std::nullopt;
    return ids;
}

std::optional<QSet<QString>> idsOfList(const Json& list) {
    QSet<QString> ids;
    for (const Json& element : list) {
        // An element that is not text is kept as its JSON text, so 7 and "7" are one id and a null
        // element becomes the id "null".
        const QString text = element.is_string() ? jsonString(element) : fromStd(element.dump());
        if (!text.isEmpty()) ids.insert(text);
    }
    return nonEmptyIds(std::move(ids));
}

std::optional<QSet<QString>> idsOfText(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.isEmpty()) return std::nullopt;
    const Result<Json> parsed = parseJsonResult(text.toUtf8());
    // Malformed text, or valid JSON that is not a list such as 5, gives none, and the budget then
    // covers every category.
    if (parsed.isFailure() || !parsed.value().is_array()) return std::nullopt;
    return idsOfList(parsed.value());
}

}  // namespace

BudgetMode SharedBudget::mode() const {
    // The seed is tested before the flag, so a seed of 0 with rollover on is still monthly.
    if (!dailySeedAmount || *dailySeedAmount < 1) return BudgetMode::monthly;
    return rolloverEnabled ? BudgetMode::dailyCumulative : BudgetMode::dailyFixed;
}

SharedBudget SharedBudget::empty(const QString& groupId) {
    SharedBudget budget;
    budget.groupId = groupId;
    return budget;
}

SharedBudget SharedBudget::fromMap(const Json& row) {
    // Checked first because value() on something other than an object throws the JSON library's
    // own error instead of this one.
    if (!row.is_object()) throw Error(QStringLiteral("Shared budget row is not an object"));
    const Json group = row.value("group_id", Json());
    // A missing key and a null both arrive here as null and are refused; an empty text passes.
    if (!group.is_string()) throw Error(QStringLiteral("Shared budget row has no group id"));
    SharedBudget budget;
    budget.id = budgetNumber(row, "id");
    budget.groupId = jsonString(group);
    budget.monthlyBudget = budgetNumber(row, "monthly_budget").value_or(0);
    budget.income = budgetNumber(row, "income").value_or(0);
    budget.fixedExpenses = budgetNumber(row, "fixed_expenses").value_or(0);
    budget.startDay = int(budgetNumber(row, "start_day").value_or(1));
    // Only 1 sets the flag, 2 does not. This column is read as a number, so the text "true" throws
    // here, while rollover_enabled below accepts it.
    budget.useLastDayOfMonth = budgetNumber(row, "use_last_day_of_month").value_or(0) == 1;
    budget.dailySeedAmount = budgetNumber(row, "daily_seed_amount");
    budget.rolloverEnabled = readFlag(row.value("rollover_enabled", Json()));
    budget.includedCategoryIds = decodeIncludedCategoryIds(row.value("included_category_ids", Json()));
    return budget;
}

SharedBudget SharedBudget::fromMap(const Row& row) {
    const QVariant group = row.value(QStringLiteral("group_id"));
    // An id stored as a number is refused rather than converted to text.
    if (group.isNull() || group.typeId() != QMetaType::QString)
        throw Error(QStringLiteral("Shared budget row has no group id"));
    SharedBudget budget;
    budget.id = budgetNumber(row, QStringLiteral("id"));
    budget.groupId = group.toString();
    budget.monthlyBudget = budgetNumber(row, QStringLiteral("monthly_budget")).value_or(0);
    budget.income = budgetNumber(row, QStringLiteral("income")).value_or(0);
    budget.fixedExpenses = budgetNumber(row, QStringLiteral("fixed_expenses")).value_or(0);
    budget.startDay = int(budgetNumber(row, QStringLiteral("start_day")).value_or(1));
    budget.useLastDayOfMonth = budgetNumber(row, QStringLiteral("use_last_day_of_month")).value_or(0) == 1;
    budget.dailySeedAmount = budgetNumber(row, QStringLiteral("daily_seed_amount"));
    budget.rolloverEnabled = readFlag(row.value(QStringLiteral("rollover_enabled")));
    budget.includedCategoryIds = decodeIncludedCategoryIds(row.value(QStringLiteral("included_category_ids")));
    return budget;
}

bool SharedBudget::readFlag(const Json& value) {
    if (value.is_null()) return false;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number_integer()) return value.get<qint64>() == 1;
    // 1.9 reads as true, 0.9 and 2.0 as false.
    if (value.is_number()) return std::trunc(value.get<double>()) == 1.0;
    const QString text = value.is_string() ? jsonString(value) : fromStd(value.dump());
    // The text must match exactly: "TRUE" or " 1" reads as false.
    return text == QLatin1String("1") || text == QLatin1String("true");
}

bool SharedBudget::readFlag(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        // Truncated as in the JSON overload, so 0.9 stays false instead of being rounded up to 1.
        return std::trunc(value.toDouble()) == 1.0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() == 1;
    default: {
        const QString text = value.toString();
        return text == QLatin1String("1") || text == QLatin1String("true");
    }
    }
}

std::optional<QSet<QString>> SharedBudget::decodeIncludedCategoryIds(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_array()) return idsOfList(value);
    // Text is parsed as a JSON list. Other kinds go the same way through their JSON text and end
    // as none, since none of them is a list.
    return idsOfText(value.is_string() ? jsonString(value) : fromStd(value.dump()));
}

std::optional<QSet<QString>> SharedBudget::decodeIncludedCategoryIds(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
        QSet<QString> ids;
        for (const QVariant& element : value.toList())
            if (const QString text = element.toString(); !text.isEmpty()) ids.insert(text);
        // A list holding only empty texts also ends as none.
        return nonEmptyIds(std::move(ids));
    }
    return idsOfText(value.toString());
}

std::optional<QString> SharedBudget::encodeIncludedCategoryIds(const std::optional<QSet<QString>>& ids) {
    if (!ids || ids->isEmpty()) return std::nullopt;
    QStringList sorted(ids->cbegin(), ids->cend());
    // A QSet has no fixed order, so without the sort equal sets could be written as different
    // texts. The order is by text, not by number: "10" and "9" give ["10","9"].
    std::sort(sorted.begin(), sorted.end());  // code-unit order
    Json list = Json::array();
    for (const QString& id : sorted) list.push_back(toStd(id));
    return QString::fromUtf8(dumpJson(list));
}

}  // namespace quillet
