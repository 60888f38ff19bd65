/*
 * Turns the loosely typed argument map of a route into the typed inputs of the entry screen. Small
 * readers fetch one key each and compare the stored type exactly, so a missing key and a value of
 * another type both come out as not given, or as false for a flag. fromRouteArguments goes through
 * the keys one by one, and an unusable argument costs only its own field.
 */
#include "features/expense/presentation/expense_entry_screen_inputs.h"

#include "base/log.h"

namespace quillet {

namespace {

// QVariant would convert a number to text, so the type is checked first: 42 gives none, not "42".
// An empty string still counts as given.
std::optional<QString> textOf(const QVariantMap& arguments, const QString& key) {
    const QVariant value = arguments.value(key);
    if (value.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
    return value.toString();
}

// An invalid QDateTime is treated like a missing one.
std::optional<QDateTime> momentOf(const QVariantMap& arguments, const QString& key) {
    const QVariant value = arguments.value(key);
    if (value.metaType() != QMetaType::fromType<QDateTime>() || !value.toDateTime().isValid()) return std::nullopt;
    return value.toDateTime();
}

// Only a stored bool counts: the text "true" or the number 1 gives false.
bool flagOf(const QVariantMap& arguments, const QString& key) {
    const QVariant value = arguments.value(key);
    return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

// The batch page hands the merged captures on as JSON text.
std::optional<QList<LinkedSource>> linkedSourcesOf(const QVariantMap& arguments) {
    const std::optional<QString> text = textOf(arguments, QStringLiteral("linkedSources"));
    // Blank text means no captures and is dropped without a log line.
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    std::optional<QList<LinkedSource>> sources = LinkedSource::listFromJson(*text);
    if (!sources) log::info(QStringLiteral("ExpenseEntry"), QStringLiteral("linkedSources is not a JSON list; ignored"));
    return sources;
}

}  // namespace

// sharedAccess and accountUserId are read from no key here and stay unset.
ExpenseEntryScreenInputs ExpenseEntryScreenInputs::fromRouteArguments(const QVariantMap& arguments) {
    ExpenseEntryScreenInputs inputs;
    const QVariant parsed = arguments.value(QStringLiteral("parsedData"));
    if (parsed.metaType() == QMetaType::fromType<ParsedExpenseData>()) inputs.parsedData = parsed.value<ParsedExpenseData>();
    inputs.imagePath = textOf(arguments, QStringLiteral("imagePath"));
    inputs.fromSharedImage = flagOf(arguments, QStringLiteral("fromSharedImage"));
    inputs.fromNotification = flagOf(arguments, QStringLiteral("fromNotification"));
    inputs.date = momentOf(arguments, QStringLiteral("date"));
    if (auto name = textOf(arguments, QStringLiteral("sourceType"))) inputs.sourceType = paymentSourceTypeFromName(*name);
    inputs.linkedSources = linkedSourcesOf(arguments);
    inputs.ocrText = textOf(arguments, QStringLiteral("ocrText"));
    inputs.notificationAppName = textOf(arguments, QStringLiteral("notificationAppName"));
    inputs.aiRecognitionTraceId = textOf(arguments, QStringLiteral("aiRecognitionTraceId"));
    inputs.queueEditMode = flagOf(arguments, QStringLiteral("queueEditMode"));
    inputs.batchItemId = textOf(arguments, QStringLiteral("batchItemId"));
    inputs.capturedAt = momentOf(arguments, QStringLiteral("capturedAt"));
    if (auto group = textOf(arguments, QStringLiteral("sharedGroupId"))) inputs.initialLedger = LedgerRef::shared(*group);
    const QVariant expenseId = arguments.value(QStringLiteral("expenseId"));
    // A plain int does not match qint64 and leaves the id none, so the caller has to store it as
    // qint64.
    if (expenseId.metaType() == QMetaType::fromType<qint64>()) inputs.sharedExpenseId = expenseId.toLongLong();
    return inputs;
}

}  // namespace quillet
