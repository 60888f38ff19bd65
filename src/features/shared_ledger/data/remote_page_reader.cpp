/*
 * Collects a paged backend read into one vector, asking for page after page until one comes back
 * short.
 */
#include "features/shared_ledger/data/remote_page_reader.h"

#include "platform/backend/table_query.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<std::vector<Json>> RemotePageReader::readAll(QueryOfPage query, int pageSize) {
    std::vector<Json> all;
    for (int offset = 0;; offset += pageSize) {
        TableQuery page = query();
        // The range includes both ends: 2500 rows at 1000 a page are read as 0-999, 1000-1999 and
        // 2000-2999, and the last page's 500 rows end the loop.
        page.range(offset, offset + pageSize - 1);
        std::vector<Json> rows = co_await page.rows();
        const size_t count = rows.size();
        if (all.empty()) all = std::move(rows);
        else all.insert(all.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        if (count < size_t(pageSize)) break;
    }
    co_return all;
}

}  // namespace quillet
