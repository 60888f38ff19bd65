#pragma once

#include <QString>

#include <optional>

namespace quillet {

struct DateFields {
    int year = 0;
    int month = 0;
    int day = 0;
};

// "2025-3-7" as {2025, 3, 7}: exactly three whole numbers between "-". The
// calendar is not checked; the caller rejects or rolls over.
std::optional<DateFields> dashedDateFields(const QString& text);

}  // namespace quillet
