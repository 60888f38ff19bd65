#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quillet {

// The income's values as the entry screen holds them when the user moves it
// (edits included); the target row is built from these, not from the stored
// source row.
struct IncomeLedgerMoveFields {
    double amount = 0.0;
    QDateTime date;
    QString source;
    QString memo;
    bool isFixedIncome = false;
    std::optional<QString> categoryId;  // valid in the target ledger
};

}  // namespace quillet
