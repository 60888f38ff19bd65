#pragma once

#include "models/expense_brief.h"

#include <QDate>
#include <QList>

#include <functional>

namespace quillet {

// How to read the first rows of a long result without the rest: walk the
// window's rows through the date index, newest first (oldest first when
// ascending), keep those that hold the needle and that `keeps` takes, and
// stop once `rows` are kept and the last kept row's calendar day is read
// to its end. A frequent needle fills the first screen after a few hundred
// rows; a rare one would walk the whole ledger, so the walk gives up after
// `rowBudget` rows and the caller reads the whole list instead.
struct ExpenseBriefWalk {
    bool ascending = false;
    int rows = 100;
    int rowBudget = 1500;
    std::function<bool(const ExpenseBrief&)> keeps;  // none: every holder
};

// What a walk found: every kept row of the days it covers, so the head is
// the start of the whole sorted list, not a sample of it.
struct ExpenseBriefHead {
    // In the whole read's order (newest first, then the higher id).
    QList<ExpenseBrief> briefs;
    // The walk reached the window's end: these are all the rows.
    bool whole = false;
    // Otherwise the last local day the head covers entirely; the days
    // before it (after it, when ascending) are covered too.
    QDate lastDay;
};

}  // namespace quillet
