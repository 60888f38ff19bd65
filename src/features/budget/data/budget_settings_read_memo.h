#pragma once

#include "features/budget/domain/budget_period_settings_entity.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QStringList>

#include <optional>

namespace quillet {

class Statement;

// The last whole read of the period settings, kept with the stored bytes it
// came from and the time zone it was read in. The same bytes in the same zone
// give the same rows, so a later read that finds them again gives the kept
// rows instead of parsing every row's times and category list again (which
// is most of a read; the calendar and the weekly list read on every load).
// The zone is the TZ text the C library converts with; without one the
// system's file is consulted afresh, so nothing is kept.
class BudgetSettingsReadMemo {
public:
    struct Read {
        QList<BudgetPeriodSettingsEntity> rows;
        QStringList skippedRowLines;  // the log lines of the rows that could not be read, to repeat
    };

    // Adds every column of the statement's current row, with its storage
    // class, to `bytes`.
    static void appendStoredRow(const Statement& row, QByteArray& bytes);

    // The read kept for exactly these bytes in the current zone, if any.
    std::optional<Read> find(const QByteArray& storedRows) const;
    void keep(QByteArray storedRows, Read read);

private:
    mutable QMutex _mutex;
    QByteArray _zone;
    QByteArray _storedRows;
    std::optional<Read> _read;
};

}  // namespace quillet
