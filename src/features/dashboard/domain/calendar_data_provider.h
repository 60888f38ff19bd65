#pragma once

#include "features/dashboard/domain/calendar_month_data.h"
#include "features/dashboard/domain/ledger_calendar_source.h"
#include "features/expense/domain/ledger_month_data.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "platform/state/provider.h"

#include <functional>
#include <memory>

namespace quillet {

// The personal calendar of the month in selectedMonthProvider, over a new
// personal source on every run. It does not follow the data version: the
// screens that change expenses (and the scaffold, for the calendar tab)
// invalidate it. Released when unwatched.
extern const FutureProvider<CalendarMonthData> calendarDataProvider;

// How a shared ledger's calendar source is built (it may wait for the
// group's other sources, watched through `ref`); the shared-ledger data
// installs its own. Until then the source is strict and every read fails
// with a clear message.
using SharedLedgerCalendarSourceFactory =
    std::function<QCoro::Task<std::shared_ptr<LedgerCalendarSource>>(Ref& ref, const QString& groupId)>;
extern const ValueProvider<SharedLedgerCalendarSourceFactory> sharedLedgerCalendarSourceFactoryProvider;

// A ledger's calendar source, shared by all its months until the data
// version changes. Released when unwatched.
extern const FutureFamilyProvider<std::shared_ptr<LedgerCalendarSource>, LedgerRef> ledgerCalendarSourceProvider;

// The calendar of any ledger's month over ledgerCalendarSourceProvider; a
// shared ledger's failed read is the provider's error. Released when unwatched.
extern const FutureFamilyProvider<CalendarMonthData, LedgerMonthKey> ledgerCalendarDataProvider;

// What to watch or invalidate for a ledger's month: calendarDataProvider for
// the personal ledger (whose month is the selected one; `month` is not
// used), the month's ledgerCalendarDataProvider for a shared ledger.
const FutureProvider<CalendarMonthData>& calendarMonthDataProviderFor(const LedgerRef& ledger, const QDate& month);

}  // namespace quillet
