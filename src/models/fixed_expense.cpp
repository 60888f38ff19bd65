#include "models/fixed_expense.h"

#include "base/json.h"
#include "models/row_values.h"
#include "platform/clock/clock.h"

#include <QUuid>

#include <algorithm>

namespace quillet {

using namespace RowValues;

namespace {
QString optionalText(const std::optional<QString>& value) { return value.value_or(QStringLiteral("null")); }
}  // namespace

QList<qint64> FixedExpense::decodeSkippedMonths(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return {};
    const Json list = parseJson(text->toUtf8());
    if (!list.is_array()) return {};
    QList<qint64> months;
    for (const auto& element : list) {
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
    fixed.paymentDay = std::clamp(paymentDay, 1, 31);
    fixed.categoryId = std::move(categoryId);
    fixed.isActive = true;
    fixed.lastRegisteredMonth = lastRegisteredMonth;
    fixed.isExcludedFromBudget = true;
    fixed.createdAt = Clock::current().nowMillisecondsSinceEpoch();
    return fixed;
}

FixedExpense FixedExpense::fromMap(const Row& row) {
    FixedExpense fixed;
    fixed.id = requiredText(row, QStringLiteral("id"));
    fixed.name = requiredText(row, QStringLiteral("name"));
    fixed.amount = requiredInteger(row, QStringLiteral("amount"));
    fixed.paymentDay = int(requiredInteger(row, QStringLiteral("payment_day")));
    fixed.categoryId = RowValues::optionalText(row, QStringLiteral("category_id"));
    requiredInteger(row, QStringLiteral("is_active"));
    fixed.isActive = flag(row, QStringLiteral("is_active"));
    fixed.lastRegisteredMonth = optionalInteger(row, QStringLiteral("last_registered_month"));
    fixed.skippedMonths = decodeSkippedMonths(RowValues::optionalText(row, QStringLiteral("skipped_months")));
    fixed.isExcludedFromBudget = flag(row, QStringLiteral("is_excluded_from_budget"));
    fixed.createdAt = requiredInteger(row, QStringLiteral("created_at"));
    return fixed;
}

Row FixedExpense::toMap() const {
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
    const qint64 key = qint64(year) * 100 + month;
    if (skippedMonths.contains(key)) return *this;
    FixedExpense copy = *this;
    copy.skippedMonths.append(key);
    return copy;
}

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
