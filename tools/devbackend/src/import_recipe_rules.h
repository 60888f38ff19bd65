#pragma once

#include "base/json.h"

#include <QString>

namespace quillet::devbackend {

// The recipe the development proxy answers for a masked workbook sample, so
// that a spreadsheet import runs end to end without a model. It reads only
// what the sample shows: the first sheet whose header row names a date and
// an amount column (in Korean, Japanese or English; long headers arrive cut
// to four characters) gives the columns; an amount shown as "<NUM:-…>"
// below it makes signed amounts; a column whose repeated values hold
// 입금 / 출금 or Income / Expense decides the entry type; repeated category
// values that name one of the sent categories map to it. Otherwise an
// object with "error". Deterministic.
Json importRecipeFromSample(const QString& sample, const Json& categoryNames);

}  // namespace quillet::devbackend
