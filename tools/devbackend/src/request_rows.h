#pragma once

#include "base/json.h"
#include "dev_types.h"

#include <QString>
#include <QStringList>

#include <unordered_map>
#include <vector>

namespace quillet::devbackend {

class RowStore;

// What the rows of one insert or upsert request are compared with: the
// table's stored rows with the request's own earlier rows laid over them,
// since nothing is written before every row has passed. When the request
// matches on the primary key and the table has no further unique key, rows
// are found through the store's key index, so a request costs what it sends;
// otherwise every row is compared.
class RequestRows {
public:
    RequestRows(const RowStore& store, const DevTable& definition, const QStringList& conflictColumns);

    // The row whose key columns equal this row's (nulls never equal), or null.
    const Json* match(const Json& row, const QStringList& columns) const;
    // Throws 409 when another row holds one of the row's keys; `replacing`
    // is the row it takes the place of.
    void checkUnique(const Json& row, const Json* replacing) const;
    void replace(const Json* match, const Json& merged);
    void add(const Json& row);

    static bool keyMatches(const Json& a, const Json& b, const QStringList& columns);
    static void checkUniqueAmong(const DevTable& definition, const Json& row, const std::vector<Json>& rows,
                                 const Json* replacing);

private:
    const Json* scanForMatch(const Json& row, const QStringList& columns) const;

    const RowStore& _store;
    const DevTable& _definition;
    bool _byKey = false;
    std::unordered_map<QString, Json> _written;  // by primary key, when _byKey
    std::vector<Json> _rows;                     // every row, otherwise
};

}  // namespace quillet::devbackend
