#pragma once

#include <QDateTime>
#include <QString>

namespace quillet {

// Metrics of entry form rows that follow the user's text size. The factor is
// the text scale applied to a 15-point size, divided by 15, never below 1.
double entryFieldScaleFactor(double scaledFifteen);
double entryFieldLabelWidth(double factor, double rowWidth);
double entryFieldMinHeight(double factor, double base = 52);
bool entryFieldStacksLabel(double factor, double rowWidth);

// Columns of a category grid: width / 120, at least 3 (3 for an unusable width).
int categorySelectColumnCount(double width);

// "HH:mm"; and "오늘"/"어제" (or the language's words) or "yyyy-MM-dd".
QString desktopEntryTimeLabel(const QDateTime& moment);
QString desktopEntryDateLabel(const QDateTime& moment, const QDate& today);

}  // namespace quillet
