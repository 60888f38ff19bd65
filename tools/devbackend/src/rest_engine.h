#pragma once

#include "dev_types.h"
#include "rest_filter.h"

#include <map>
#include <optional>

namespace quillet::devbackend {

class RowStore;

// The REST tables: reads with filters, order and ranges; inserts, updates,
// deletes and upserts; every row scoped by its table's access rule.
class RestEngine {
public:
    RestEngine(RowStore& store, DevBackend& backend);

    void registerTable(DevTable definition);
    const DevTable* table(const QString& name) const;
    QStringList tableNames() const;

    DevReply handle(const DevRequest& request, const QString& tableName);

    // Server-side access for procedures, functions and test helpers: no
    // access rule applies, but defaults and `sync_version` do.
    std::vector<Json> allRows(const QString& tableName) const;
    Json writeRow(const QString& tableName, Json row);
    void deleteRow(const QString& tableName, const Json& row);

private:
    struct Selection {
        std::vector<Json> rows;
    };
    static std::vector<RestFilter> filtersOf(const DevRequest& request);
    // A page in `sync_version` order read from the store's index, or nothing
    // when the request or the table does not allow it (then every row is scanned).
    std::optional<std::vector<const Json*>> pageByVersion(const DevTable& definition, const DevRequest& request,
                                                          const std::vector<RestOrder>& orders, size_t offset,
                                                          std::optional<size_t> limit) const;
    bool allows(const DevTable& definition, const QString& userId, const Json& row, TableOperation operation) const;
    // The rows the caller may touch with this operation that pass the
    // request's filters, in store order; valid until the next write.
    std::vector<const Json*> matching(const DevTable& definition, const DevRequest& request, TableOperation operation) const;
    static std::vector<Json> copies(const std::vector<const Json*>& rows);
    void ensureOwnedAndAllowed(const DevTable& definition, const QString& userId, const Json& row, TableOperation operation) const;
    void checkUnique(const DevTable& definition, const Json& row, const std::vector<Json>& existing, const Json* replacing) const;
    void stamp(const DevTable& definition, Json& row);
    Json projected(const Json& row, const QString& columns) const;
    const DevTable& requireTable(const QString& name) const;

    DevReply select(const DevTable& definition, const DevRequest& request);
    DevReply insertOrUpsert(const DevTable& definition, const DevRequest& request, bool upsert);
    DevReply update(const DevTable& definition, const DevRequest& request);
    DevReply remove(const DevTable& definition, const DevRequest& request);
    DevReply answer(const DevRequest& request, const std::vector<Json>& rows, int successStatus, bool isRead);

    RowStore& _store;
    DevBackend& _backend;
    std::map<QString, DevTable> _tables;
};

}  // namespace quillet::devbackend
