#pragma once

#include "features/shared_ledger/domain/shared_ledger_export_localized_strings.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <variant>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ExpenseDatabase;

// The value of one workbook cell: a text (the empty text for an absent
// value), an integer or a real number.
using SharedLedgerExportCell = std::variant<QString, qint64, double>;

// Writes one separate ledger, as the local mirror holds it, into an XLSX
// workbook: a summary, the expenses, the incomes (only when there are any),
// the expense categories and the budget rows, each on its own sheet with the
// given labels. Reads the mirror only: no refresh, no write.
class SharedLedgerExportService {
public:
    // Told (rows written, rows in all) after each batch, on the caller's thread.
    using Progress = std::function<void(int written, int total)>;

    explicit SharedLedgerExportService(ExpenseDatabase& database);

    // The workbook's bytes. Throws Error(missingGroupMessage) for a blank
    // group id and Error(buildFailedMessage) when no workbook comes out;
    // database errors pass through. The rows are read in batches with the
    // event loop running between them, and the workbook is zipped on a
    // worker thread, so a large ledger does not hold the window.
    QCoro::Task<QByteArray> exportToBytes(QString groupId, QString groupName, bool includeDeleted,
                                          SharedLedgerExportLocalizedStrings labels, Progress progress = {}) const;

    // "shared_ledger_<cleaned name>_<yyyyMMdd_HHmmss>.xlsx" at the product
    // clock's local time.
    static QString buildFileName(const QString& groupName);

    // How the stored values become cells.
    static SharedLedgerExportCell numberValue(const QVariant& value);
    static qint64 flag(const QVariant& value);
    static QString formatMillisDate(const QVariant& value);
    static QString formatIsoDateTime(const QVariant& value);
    static QString installmentValue(const QVariant& isInstallment, const QVariant& current, const QVariant& months);

    // Rows read and written per step before the event loop runs again.
    static constexpr int kRowsPerStep = 500;

private:
    ExpenseDatabase& _database;
};

}  // namespace quillet
