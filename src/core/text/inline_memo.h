#pragma once

#include <QString>

namespace quillet {

// A memo of several lines as one line: every run of line breaks, with the
// white space around it, becomes one blank; the result is trimmed.
QString inlineMemo(const QString& memo);

}  // namespace quillet
