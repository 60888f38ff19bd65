#pragma once

#include "base/json.h"

#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <vector>

namespace quillet::devbackend {

// One filter of the REST syntax ("column=op.value", "column=not.op.value"),
// evaluated with SQL's rules: a null column matches only `is.null`.
struct RestFilter {
    QString column;
    QString op;
    QString value;           // the text after "op."
    QStringList listValues;  // for `in`, unquoted
    bool negated = false;

    static RestFilter parse(const QString& column, const QString& expression);  // throws DevError
    bool matches(const Json& row) const;
};

struct RestOrder {
    QString column;
    bool ascending = true;
    bool nullsFirst = false;

    static std::vector<RestOrder> parse(const QString& expression);
};

// The row's value of a column, null when the row lacks it; no copy is made.
const Json& fieldOf(const Json& row, const std::string& column);

// Compares two column values for ordering (numbers, texts, booleans).
int compareJson(const Json& left, const Json& right);

}  // namespace quillet::devbackend
