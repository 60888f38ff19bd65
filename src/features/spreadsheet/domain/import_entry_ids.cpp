/*
 * Builds a text key from an entry's day, amount and store or source, then turns that key and a
 * repeat counter into a UUID. Both key functions share dateKey and amountText, and importIds
 * counts the repeats for importId. A change to one of these texts changes the ids that come out.
 */
#include "features/spreadsheet/domain/import_entry_ids.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>

#include <charconv>
#include <cmath>

namespace quillet {

namespace {

// Part of the hash input: another value here would give other ids for the same entries.
const QUuid kImportEntryIdNamespace(QStringLiteral("4f2c9d8e-1a3b-4c5d-8e7f-6a5b4c3d2e1f"));

QString importAmountChars(double amount, std::chars_format format) {
    // 64 characters are enough, as the fixed form is asked for only from 1e-6 to below 1e21.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, amount, format);
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

// "1e-07" → "1e-7", "1.5e+21" stays: the exponent without leading zeros.
QString importAmountExponent(double amount) {
    QString text = importAmountChars(amount, std::chars_format::scientific);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e < 0 || e + 2 > text.size()) return text;
    // Skips the e and the sign. In "1e-07" this is position 3, whose zero is removed; the loop
    // stops when one digit is left.
    qsizetype digits = e + 2;
    while (digits + 1 < text.size() && text[digits] == QLatin1Char('0')) text.remove(digits, 1);
    return text;
}

}  // namespace

QString ImportEntryIds::expenseContentKey(qint64 dateMs, double amount, const QString& store) {
    return QStringLiteral("expense:") + dateKey(dateMs) + QLatin1Char(':') + amountText(amount) + QLatin1Char(':') + store;
}

QString ImportEntryIds::incomeContentKey(qint64 dateMs, double amount, const std::optional<QString>& source) {
    return QStringLiteral("income:") + dateKey(dateMs) + QLatin1Char(':') + amountText(amount) + QLatin1Char(':') +
           source.value_or(QString());
}

QString ImportEntryIds::dateKey(qint64 dateMs) {
    // The conversion uses the local time zone, so the same dateMs can give another day on a device
    // in another zone.
    const QDate day = QDateTime::fromMSecsSinceEpoch(dateMs).date();
    return QString::number(day.year()) + QLatin1Char('-') + QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0')) +
           QLatin1Char('-') + QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString ImportEntryIds::amountText(double amount) {
    if (std::isnan(amount)) return QStringLiteral("NaN");
    if (std::isinf(amount)) return amount > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero is handled before the magnitude test, which would send it to the exponent form.
    if (amount == 0) return std::signbit(amount) ? QStringLiteral("-0.0") : QStringLiteral("0.0");
    const double magnitude = std::fabs(amount);
    if (magnitude < 1e-6 || magnitude >= 1e21) return importAmountExponent(amount);
    QString text = importAmountChars(amount, std::chars_format::fixed);
    if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
    return text;
}

QString ImportEntryIds::importId(const QString& contentKey, int occurrence) {
    const QString name = contentKey + QLatin1Char(':') + QString::number(occurrence);
    return QUuid::createUuidV5(kImportEntryIdNamespace, name.toUtf8()).toString(QUuid::WithoutBraces);
}

QStringList ImportEntryIds::importIds(const QStringList& contentKeys) {
    QHash<QString, int> seen;
    QStringList ids;
    ids.reserve(contentKeys.size());
    // seen[key] starts at 0, so two equal entries in one list get occurrences 0 and 1 and thus
    // different ids.
    for (const QString& key : contentKeys) ids << importId(key, seen[key]++);
    return ids;
}

}  // namespace quillet
