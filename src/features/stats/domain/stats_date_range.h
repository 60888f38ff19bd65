#pragma once

#include <QDateTime>

namespace quillet {

// A span of local date-times, both ends included. Ordered, so that it can
// key a family of shared state objects.
struct StatsDateRange {
    QDateTime start;
    QDateTime end;

    bool operator==(const StatsDateRange&) const = default;
    bool operator<(const StatsDateRange& other) const {
        if (start != other.start) return start < other.start;
        return end < other.end;
    }
};

}  // namespace quillet
