#pragma once

#include "models/parsed_expense_data.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace quillet {

// The date a delivered payment keeps: the AI's date when it read one,
// except that for an auto-captured notification it is trusted only when the
// notification's own text names a date or a day. Otherwise a copy dated the
// capture's local day ("yyyy-MM-dd") with the date-from-capture mark set;
// the time stays. An unchanged payment is handed back as the same record.
std::shared_ptr<const ParsedExpenseData> fillParsedDateFromCapturedAt(std::shared_ptr<const ParsedExpenseData> parsed,
                                                                      const QDateTime& capturedAt,
                                                                      bool isAutoNotification,
                                                                      const std::optional<QString>& text);

// Whether a text names a date ("3/5", "2025-03-05", "3월 5일") or a day
// relative to now ("어제", "2 hours ago", "昨日").
bool hasExplicitDateCue(const QString& text);

}  // namespace quillet
