#include "features/expense/presentation/expense_entry_screen_inputs.h"

namespace quillet {

namespace {

std::optional<QString> textOf(const QVariantMap& arguments, const QString& key) {
    const QVariant value = arguments.value(key);
    if (value.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
    return value.toString();
}

std::optional<QDateTime> momentOf(const QVariantMap& arguments, const QString& key) {
    const QVariant value = arguments.value(key);
    if (value.metaType() != QMetaType::fromType<QDateTime>() || !value.toDateTime().isValid()) return std::nullopt;
    return value.toDateTime();
}

bool flagOf(const QVariantMap& arguments, const QString& key) {
    const QVariant value = arguments.value(key);
    return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

}  // namespace

ExpenseEntryScreenInputs ExpenseEntryScreenInputs::fromRouteArguments(const QVariantMap& arguments) {
    ExpenseEntryScreenInputs inputs;
    const QVariant parsed = arguments.value(QStringLiteral("parsedData"));
    if (parsed.metaType() == QMetaType::fromType<ParsedExpenseData>()) inputs.parsedData = parsed.value<ParsedExpenseData>();
    inputs.imagePath = textOf(arguments, QStringLiteral("imagePath"));
    inputs.fromSharedImage = flagOf(arguments, QStringLiteral("fromSharedImage"));
    inputs.fromNotification = flagOf(arguments, QStringLiteral("fromNotification"));
    inputs.date = momentOf(arguments, QStringLiteral("date"));
    if (auto name = textOf(arguments, QStringLiteral("sourceType"))) inputs.sourceType = paymentSourceTypeFromName(*name);
    inputs.ocrText = textOf(arguments, QStringLiteral("ocrText"));
    inputs.notificationAppName = textOf(arguments, QStringLiteral("notificationAppName"));
    inputs.aiRecognitionTraceId = textOf(arguments, QStringLiteral("aiRecognitionTraceId"));
    inputs.queueEditMode = flagOf(arguments, QStringLiteral("queueEditMode"));
    inputs.batchItemId = textOf(arguments, QStringLiteral("batchItemId"));
    inputs.capturedAt = momentOf(arguments, QStringLiteral("capturedAt"));
    if (auto group = textOf(arguments, QStringLiteral("sharedGroupId"))) inputs.initialLedger = LedgerRef::shared(*group);
    const QVariant expenseId = arguments.value(QStringLiteral("expenseId"));
    if (expenseId.metaType() == QMetaType::fromType<qint64>()) inputs.sharedExpenseId = expenseId.toLongLong();
    return inputs;
}

}  // namespace quillet
