#pragma once

#include <QString>

namespace quillet::smart_import_preview_texts {

// The preview page's texts in the current language.
QString title();
QString sourceLine(const QString& sheet, bool fromCache);
QString countsChip(int expenses, int incomes);
QString leftOutChip(int count);
QString incomeBadge();
QString moreLine(int more);
QString matchingHeading(int unmapped);
QString cancel();
QString importButton(int total);
QString close();

}  // namespace quillet::smart_import_preview_texts
