/*
 * Builds recurring expense templates and converts them to and from database rows. fromMap() finds
 * values by column name and fromStatement() by position, but both decode through
 * decodeFixedExpense(), so the same checks apply. Reading by position relies on the column enum,
 * the name table and selectList() keeping one order. Skipped months are stored as JSON text,
 * written by toMap() and read by decodeSkippedMonths().
 */
#include "models/fixed_expense.h"

#include "base/json.h"
#include "core/database/statement.h"
#include "models/row_values.h"
#include "platform/clock/clock.h"

#include <QUuid>

#include <algorithm>

namespace quillet {

using namespace RowValues;

namespace {
// For toString() only, not for storage. RowValues has a function of the same name, so
// decodeFixedExpense() qualifies its calls.
QString optionalText(const std::optional<QString>& value) { return value.value_or(QStringLiteral("null")); }
}  // namespace

QList<qint64> FixedExpense::decodeSkippedMonths(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return {};
    const Json list = parseJson(text->toUtf8());
    if (!list.is_array()) return {};
    QList<qint64> months;
    for (const auto& element : list) {
        // One element that is not an integer also discards the months gathered so far: [202607,
        // "x"] gives an empty list, not 202607.
        if (!element.is_number_integer()) return {};
        months.append(element.get<qint64>());
    }
    return months;
}

FixedExpense FixedExpense::create(qint64 amount, std::optional<QString> categoryId,
                                  std::optional<qint64> lastRegisteredMonth, QString name, int paymentDay) {
    FixedExpense fixed;
    fixed.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    fixed.name = std::move(name);
    fixed.amount = amount;
    // 0 becomes 1 and 45 becomes 31. Only new templates are clamped; a day read from a row is
    // taken as stored.
    fixed.paymentDay = std::clamp(paymentDay, 1, 31);
    fixed.categoryId = std::move(categoryId);
    fixed.isActive = true;
    fixed.lastRegisteredMonth = lastRegisteredMonth;
    // Differs from the struct's default of false, so this line has to stay for new templates to
    // start outside the budget.
    fixed.isExcludedFromBudget = true;
    fixed.createdAt = Clock::current().nowMillisecondsSinceEpoch();
    return fixed;
}

namespace {

// The columns a template is read from, in the order of selectList().
struct FixedExpenseColumn {
    // Each value is both an index into the name table and a position in the SELECT. A new column
    // goes before count, at the same place here and in the table.
    enum : int { id, name, amount, paymentDay, categoryId, isActive, lastRegisteredMonth, skippedMonths, excludedFromBudget,
                 createdAt, count };
};

const QString& fixedExpenseColumnName(int column) {
    // Sized by count: a surplus name does not compile, but a forgotten one leaves an empty string
    // at the end. The index is not checked, so callers pass 0 to count - 1.
    static const QString names[FixedExpenseColumn::count] = {
        QStringLiteral("id"),          QStringLiteral("name"),
        QStringLiteral("amount"),      QStringLiteral("payment_day"),
        QStringLiteral("category_id"), QStringLiteral("is_active"),
        QStringLiteral("last_registered_month"), QStringLiteral("skipped_months"),
        QStringLiteral("is_excluded_from_budget"), QStringLiteral("created_at")};
    return names[column];
}

// One template from its column values, wherever they are read from:
// `valueOf(column)` gives the value (an invalid QVariant for NULL).
template <typename ValueOf>
FixedExpense decodeFixedExpense(const ValueOf& valueOf) {
    using Column = FixedExpenseColumn;
    const auto name = fixedExpenseColumnName;
    FixedExpense fixed;
    fixed.id = requiredText(valueOf(Column::id), name(Column::id));
    fixed.name = requiredText(valueOf(Column::name), name(Column::name));
    fixed.amount = requiredInteger(valueOf(Column::amount), name(Column::amount));
    fixed.paymentDay = int(requiredInteger(valueOf(Column::paymentDay), name(Column::paymentDay)));
    fixed.categoryId = RowValues::optionalText(valueOf(Column::categoryId));
    const QVariant active = valueOf(Column::isActive);
    // Called for its check alone: it rejects a missing or wrongly typed active flag before flag()
    // turns the value into a bool. The budget flag below has no such check.
    requiredInteger(active, name(Column::isActive));
    fixed.isActive = flag(active);
    fixed.lastRegisteredMonth = optionalInteger(valueOf(Column::lastRegisteredMonth));
    fixed.skippedMonths = FixedExpense::decodeSkippedMonths(RowValues::optionalText(valueOf(Column::skippedMonths)));
    fixed.isExcludedFromBudget = flag(valueOf(Column::excludedFromBudget));
    fixed.createdAt = requiredInteger(valueOf(Column::createdAt), name(Column::createdAt));
    return fixed;
}

}  // namespace

FixedExpense FixedExpense::fromMap(const Row& row) {
    // Lookup by name lets the row hold its columns in any order.
    return decodeFixedExpense([&row](int column) { return row.value(fixedExpenseColumnName(column)); });
}

const QString& FixedExpense::selectList() {
    // Joined once, on first use; later calls return a reference to the same text.
    static const QString list = [] {
        QStringList names;
        for (int column = 0; column < FixedExpenseColumn::count; ++column) names << fixedExpenseColumnName(column);
        return names.join(QStringLiteral(", "));
    }();
    return list;
}

FixedExpense FixedExpense::fromStatement(const Statement& statement) {
    // The position alone decides the field: result column 2 is read as the amount, whatever the
    // query calls it.
    return decodeFixedExpense([&statement](int column) { return statement.column(column); });
}

Row FixedExpense::toMap() const {
    // Left invalid for an empty list, so the column gets no value instead of an empty JSON array.
    // The key is in the row either way.
    QVariant skipped;
    if (!skippedMonths.isEmpty()) {
        Json list = Json::array();
        for (const auto month : skippedMonths) list.push_back(month);
        skipped = QString::fromUtf8(dumpJson(list));
    }
    return Row{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("payment_day"), paymentDay},
        {QStringLiteral("category_id"), nullable(categoryId)},
        {QStringLiteral("is_active"), flagValue(isActive)},
        {QStringLiteral("last_registered_month"), nullable(lastRegisteredMonth)},
        {QStringLiteral("skipped_months"), skipped},
        {QStringLiteral("is_excluded_from_budget"), flagValue(isExcludedFromBudget)},
        {QStringLiteral("created_at"), createdAt},
    };
}

FixedExpense FixedExpense::addSkippedMonth(int year, int month) const {
    // 2026 and 8 give 202608. The month is not checked and has to be 1 to 12: 112 would give
    // 202712, the key of another year's December.
    const qint64 key = qint64(year) * 100 + month;
    if (skippedMonths.contains(key)) return *this;
    FixedExpense copy = *this;
    // Months stay in the order they were skipped. Equality compares the lists in order, so the
    // same months added in another order make unequal templates.
    copy.skippedMonths.append(key);
    return copy;
}

// Absent values print as null and names are not escaped, so the text is for reading and cannot be
// parsed back reliably.
QString FixedExpense::toString() const {
    QStringList months;
    for (const auto month : skippedMonths) months << QString::number(month);
    const auto flagText = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("FixedExpense(id: ") + id + QStringLiteral(", name: ") + name + QStringLiteral(", amount: ") +
           QString::number(amount) + QStringLiteral(", paymentDay: ") + QString::number(paymentDay) +
           QStringLiteral(", categoryId: ") + optionalText(categoryId) + QStringLiteral(", isActive: ") +
           flagText(isActive) + QStringLiteral(", lastRegisteredMonth: ") +
           (lastRegisteredMonth ? QString::number(*lastRegisteredMonth) : QStringLiteral("null")) +
           QStringLiteral(", skippedMonths: [") + months.join(QStringLiteral(", ")) +
           QStringLiteral("], isExcludedFromBudget: ") + flagText(isExcludedFromBudget) +
           QStringLiteral(", createdAt: ") + QString::number(createdAt) + QLatin1Char(')');
}

}  // namespace quillet
