#pragma once

#include "base/json_fwd.h"

#include <functional>
#include <vector>

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class TableQuery;

// Reads every row of a backend read in pages: offset 0, then one page
// further each time, the next page only after a full one (a short page is
// the last). The query must order its rows by a total order, or a page
// boundary may repeat or skip a row.
class RemotePageReader {
public:
    static constexpr int kPageSize = 1000;

    // A fresh query with its filters and ordering; the reader adds the range.
    using QueryOfPage = std::function<TableQuery()>;

    static QCoro::Task<std::vector<Json>> readAll(QueryOfPage query, int pageSize = kPageSize);
};

}  // namespace quillet
