/*
 * Gives the queue item its value behaviour: changed copies, a readable form and a hash. Equality
 * is defaulted in the header and picks up new fields by itself, but copyWith, toString and qHash
 * name the fields by hand, so a new field has to be added to them. The small text helpers serve
 * toString alone.
 */
#include "features/batch/domain/batch_image_item.h"

#include <QHashFunctions>
#include <QLocale>
#include <QStringList>

namespace quillet {

namespace {

QString textForm(const std::optional<QString>& text) { return text.value_or(QStringLiteral("null")); }
// Uses the fewest digits that still read back as the same number, so 12.5 prints as 12.5 without
// trailing zeros.
QString textForm(const std::optional<double>& value) {
    return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QStringLiteral("null");
}
QString textForm(bool flag) { return flag ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

// Items are stored under these names, so changing one changes what stored items are matched
// against.
QString batchImageStatusName(BatchImageStatus status) {
    switch (status) {
    case BatchImageStatus::pending: return QStringLiteral("pending");
    case BatchImageStatus::analyzing: return QStringLiteral("analyzing");
    case BatchImageStatus::completed: return QStringLiteral("completed");
    case BatchImageStatus::failed: return QStringLiteral("failed");
    }
    // Reached only by a value outside the enum, such as one cast from a bad number; it counts as
    // still waiting.
    return QStringLiteral("pending");
}

// Starts from a full copy, then replaces what the changes name. Plain optionals can only set a
// value, while a FieldChange works on the old value and can also clear it: giving only a status
// keeps the old errorMessage, giving errorMessage as std::nullopt removes it.
BatchImageItem BatchImageItem::copyWith(const Changes& changes) const {
    BatchImageItem copy = *this;
    if (changes.id) copy.id = *changes.id;
    copy.imagePath = changes.imagePath.applyTo(imagePath);
    if (changes.capturedAt) copy.capturedAt = *changes.capturedAt;
    if (changes.status) copy.status = *changes.status;
    // The outer optional says whether to change the field, the pointer inside says to what, so a
    // given nullptr clears the parsed data.
    if (changes.parsedData) copy.parsedData = *changes.parsedData;
    copy.ocrText = changes.ocrText.applyTo(ocrText);
    if (changes.sourceType) copy.sourceType = *changes.sourceType;
    copy.notificationAppName = changes.notificationAppName.applyTo(notificationAppName);
    copy.notificationPackageName = changes.notificationPackageName.applyTo(notificationPackageName);
    if (changes.linkedSources) copy.linkedSources = *changes.linkedSources;
    copy.errorMessage = changes.errorMessage.applyTo(errorMessage);
    if (changes.isRateLimited) copy.isRateLimited = *changes.isRateLimited;
    if (changes.isServerBusy) copy.isServerBusy = *changes.isServerBusy;
    if (changes.isUserEdited) copy.isUserEdited = *changes.isUserEdited;
    copy.aiCategoryId = changes.aiCategoryId.applyTo(aiCategoryId);
    copy.aiOriginalAmount = changes.aiOriginalAmount.applyTo(aiOriginalAmount);
    copy.aiOriginalDate = changes.aiOriginalDate.applyTo(aiOriginalDate);
    copy.aiOriginalTime = changes.aiOriginalTime.applyTo(aiOriginalTime);
    copy.aiOriginalStore = changes.aiOriginalStore.applyTo(aiOriginalStore);
    return copy;
}

QString BatchImageItem::toString() const {
    QStringList sources;
    for (const LinkedSource& source : linkedSources) sources << source.toString();
    // Pairs of name and text in declaration order. Parsed data shows only whether it is there, not
    // its contents.
    const QString fields[][2] = {
        {QStringLiteral("id"), id},
        {QStringLiteral("imagePath"), textForm(imagePath)},
        {QStringLiteral("capturedAt"), capturedAt.toString(Qt::ISODateWithMs)},
        {QStringLiteral("status"), QStringLiteral("BatchImageStatus.") + batchImageStatusName(status)},
        {QStringLiteral("parsedData"), parsedData ? QStringLiteral("ParsedExpenseData") : QStringLiteral("null")},
        {QStringLiteral("ocrText"), textForm(ocrText)},
        {QStringLiteral("sourceType"), QStringLiteral("PaymentSourceType.") + paymentSourceTypeName(sourceType)},
        {QStringLiteral("notificationAppName"), textForm(notificationAppName)},
        {QStringLiteral("notificationPackageName"), textForm(notificationPackageName)},
        {QStringLiteral("linkedSources"), QLatin1Char('[') + sources.join(QStringLiteral(", ")) + QLatin1Char(']')},
        {QStringLiteral("errorMessage"), textForm(errorMessage)},
        {QStringLiteral("isRateLimited"), textForm(isRateLimited)},
        {QStringLiteral("isServerBusy"), textForm(isServerBusy)},
        {QStringLiteral("isUserEdited"), textForm(isUserEdited)},
        {QStringLiteral("aiCategoryId"), textForm(aiCategoryId)},
        {QStringLiteral("aiOriginalAmount"), textForm(aiOriginalAmount)},
        {QStringLiteral("aiOriginalDate"), textForm(aiOriginalDate)},
        {QStringLiteral("aiOriginalTime"), textForm(aiOriginalTime)},
        {QStringLiteral("aiOriginalStore"), textForm(aiOriginalStore)},
    };
    QStringList parts;
    for (const auto& field : fields) parts << field[0] + QStringLiteral(": ") + field[1];
    return QStringLiteral("BatchImageItem(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Equal items must hash alike, so parsed data goes in by address, just as equality compares it. An
// absent text hashes like an empty one and an absent amount like 0.0; such items are still unequal
// and merely collide.
size_t qHash(const BatchImageItem& item, size_t seed) {
    size_t sources = 0;
    // The running hash seeds the next step, so the order of the sources counts, as it does in list
    // equality.
    for (const LinkedSource& source : item.linkedSources) sources = qHashMulti(sources, qHash(source));
    return qHashMulti(seed, item.id, item.imagePath.value_or(QString()), item.capturedAt.toMSecsSinceEpoch(),
                      int(item.status), quintptr(item.parsedData.get()), item.ocrText.value_or(QString()),
                      int(item.sourceType), item.notificationAppName.value_or(QString()),
                      item.notificationPackageName.value_or(QString()), sources, item.errorMessage.value_or(QString()),
                      item.isRateLimited, item.isServerBusy, item.isUserEdited, item.aiCategoryId.value_or(QString()),
                      item.aiOriginalAmount.value_or(0.0), item.aiOriginalDate.value_or(QString()),
                      item.aiOriginalTime.value_or(QString()), item.aiOriginalStore.value_or(QString()));
}

}  // namespace quillet
