/*
 * Maps a card kind and a card shape to fixed string keys, falling back to noSpend and to the 9:16
 * shape.
 */
#include "features/share_card/domain/share_card_type.h"

namespace quillet {

QString shareCardTypeKey(ShareCardType type) {
    switch (type) {
        case ShareCardType::periodSummary: return QStringLiteral("period_summary");
        case ShareCardType::budgetReview: return QStringLiteral("budget_review");
        case ShareCardType::customBudget: return QStringLiteral("custom_budget");
        case ShareCardType::noSpend: break;
    }
    // noSpend breaks out to here, and with no default label a compiler can warn about a new kind
    // without a case.
    return QStringLiteral("no_spend");
}

QString shareCardRatioKey(ShareCardRatio ratio) {
    return ratio == ShareCardRatio::square ? QStringLiteral("1_1") : QStringLiteral("9_16");
}

}  // namespace quillet
