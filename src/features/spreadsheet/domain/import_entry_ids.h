#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quillet {

// The ids an import derives from an entry's content, so that importing the
// same file again names the same rows. The texts are exact: they become
// synced cloud ids, and any change in their form would duplicate every
// entry imported before it.
class ImportEntryIds {
public:
    // "expense:" + date key + ":" + amount text + ":" + store.
    static QString expenseContentKey(qint64 dateMs, double amount, const QString& store);
    // "income:" + date key + ":" + amount text + ":" + source (empty when none).
    static QString incomeContentKey(qint64 dateMs, double amount, const std::optional<QString>& source);
    // The local calendar day, the year with its own digits: 2025-01-05.
    static QString dateKey(qint64 dateMs);
    // The shortest decimal that reads back as the same number, ".0" after a
    // whole number (500.0, 12.5); below 1e-6 and from 1e21 on the exponent
    // form (1e-7, 1e+21).
    static QString amountText(double amount);
    // The name-based UUID (version 5) of the key and its occurrence.
    static QString importId(const QString& contentKey, int occurrence);
    // The ids of keys in list order, each occurrence counted from 0.
    static QStringList importIds(const QStringList& contentKeys);
};

}  // namespace quillet
