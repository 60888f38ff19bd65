#pragma once

#include <QString>

namespace quillet {

// A memo on one line, for list and table rows: every run of line breaks with
// the blanks around it becomes one blank, and the ends are trimmed.
QString inlineMemo(const QString& memo);

}  // namespace quillet
