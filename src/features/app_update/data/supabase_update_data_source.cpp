/*
 * Asks for this platform's newest row and falls back to the shared "all" row only when there is
 * none. The enabled check comes after that choice, so a disabled platform row ends the search with
 * none and an enabled "all" row is not tried. Query errors are not caught here.
 */
#include "features/app_update/data/supabase_update_data_source.h"

#include "base/json.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/table_query.h"

#include <qcoro/qcorotask.h>

namespace quillet {

QCoro::Task<std::optional<Json>> SupabaseUpdateDataSource::fetchUpdateConfig() {
    std::optional<Json> row = co_await fetchByPlatform(kPlatform);
    if (!row) row = co_await fetchByPlatform(QStringLiteral("all"));
    co_return enabledConfigOrNull(std::move(row));
}

QCoro::Task<std::optional<Json>> SupabaseUpdateDataSource::fetchByPlatform(QString platform) {
    // The limit keeps the answer to one row or none, which is what maybeSingle expects, even when
    // a platform has several rows.
    std::optional<Json> row = co_await _client.from(QStringLiteral("app_update_config"))
                                  .select()
                                  .eq(QStringLiteral("platform"), platform.toStdString())
                                  .order(QStringLiteral("updated_at"), {.ascending = false})
                                  .limit(1)
                                  .maybeSingle();
    co_return row;
}

std::optional<Json> SupabaseUpdateDataSource::enabledConfigOrNull(std::optional<Json> row) {
    // A row whose "enabled" is missing, null or false counts as none.
    if (!row || !row->is_object()) return std::nullopt;
    const auto enabled = row->find("enabled");
    if (enabled == row->end() || !enabled->is_boolean() || !enabled->get<bool>()) return std::nullopt;
    return row;
}

}  // namespace quillet
