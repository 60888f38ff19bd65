#pragma once

#include "dev_types.h"

namespace quillet::devbackend {

// The hosted table's own refusals of a written row, for tables that name
// their columns: a column it does not have (PGRST204), a value its type
// cannot read (22P02), no value for a required column (23502).
class ColumnCheck {
public:
    // Columns and types of the values sent (an insert, an upsert's row or an
    // update's values); a required column sent as null is refused too.
    static void checkSent(const DevTable& definition, const Json& values);
    // A row about to be inserted holds every required column.
    static void checkRequired(const DevTable& definition, const Json& row);
};

}  // namespace quillet::devbackend
