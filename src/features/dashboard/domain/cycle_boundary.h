#pragma once

#include "features/budget/domain/budget_cycle.h"

#include <QDate>
#include <QDateTime>
#include <QHashFunctions>
#include <QString>

namespace quillet {

// Where one budget cycle begins and ends relative to a calendar month.
// Boundaries are the same when they name the same cycle, whatever the month
// they were measured against.
struct CycleBoundary {
    QDateTime start;
    QDateTime end;
    QString cycleId;  // the cycle's start date, "YYYY-MM-DD"
    bool startsInMonth = false;
    bool endsInMonth = false;

    // The cycle measured against the month of `month` (both ends of the month inclusive).
    static CycleBoundary of(const BudgetCycle& cycle, const QDate& month);

    // "CycleBoundary(2025-05-25, <start>~<end>, startsInMonth=true, endsInMonth=false)", for logs.
    QString toString() const;

    bool operator==(const CycleBoundary& other) const { return cycleId == other.cycleId; }
};

inline size_t qHash(const CycleBoundary& boundary, size_t seed = 0) { return qHash(boundary.cycleId, seed); }

}  // namespace quillet
