#pragma once

#include <QString>

namespace quillet {
class Database;
}

namespace quillet::test {

// Builds a file as an earlier release left it at the given schema version
// (1 to 4), with rows that the migration must keep: legacy emoji icons, an
// absolute receipt path, a zero monthly budget.
void writeLegacyFile(const QString& path, int version);

}  // namespace quillet::test
