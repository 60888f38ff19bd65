#pragma once

#include <QString>

namespace quillet {

// The kinds of share card; each key is sent with the share events and names
// the captured file.
enum class ShareCardType { periodSummary, budgetReview, customBudget, noSpend };

// The two card shapes, square first (the sheet starts with it).
enum class ShareCardRatio { square, story };

QString shareCardTypeKey(ShareCardType type);
QString shareCardRatioKey(ShareCardRatio ratio);

}  // namespace quillet
