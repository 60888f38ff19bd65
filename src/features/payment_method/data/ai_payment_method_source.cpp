#include "features/payment_method/data/ai_payment_method_source.h"

#include "core/database/database.h"
#include "base/json.h"
#include "data/expense_database.h"

#include <QDebug>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

// `aliases` holds a JSON list of texts; anything else stands for no aliases.
QStringList aliasesOf(const QVariant& value) {
    QStringList aliases;
    if (value.isNull()) return aliases;
    const Json list = parseJson(value.toString().toUtf8());
    if (!list.is_array()) return aliases;
    for (const Json& alias : list) {
        if (alias.is_string()) aliases.append(jsonString(alias));
    }
    return aliases;
}

}  // namespace

QCoro::Task<QList<PaymentMethodEntity>> loadActivePaymentMethodsForAi() {
    QList<PaymentMethodEntity> methods;
    try {
        const std::shared_ptr<Database> database = co_await ExpenseDatabase::instance().database();
        const QList<Row> rows = database->query(QStringLiteral(
            "SELECT id, name, aliases FROM payment_methods WHERE deleted_at IS NULL ORDER BY sort_order ASC, created_at ASC"));
        for (const Row& row : rows) {
            methods.append(PaymentMethodEntity{row.value(QStringLiteral("id")).toString(),
                                               row.value(QStringLiteral("name")).toString(),
                                               aliasesOf(row.value(QStringLiteral("aliases"))), std::nullopt});
        }
    } catch (const std::exception& error) {
        qInfo().noquote() << QStringLiteral("[AiPaymentMethods] load failed (무시): ") + QString::fromUtf8(error.what());
        methods.clear();
    }
    co_return methods;
}

}  // namespace quillet
