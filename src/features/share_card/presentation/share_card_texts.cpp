/*
 * Builds the card's day counts and its tagline for a given language, with English as the case that
 * falls through each switch.
 */
#include "features/share_card/presentation/share_card_texts.h"

namespace quillet {

namespace {
// English has one singular form; nothing else in the three languages varies.
QString englishDays(int count) {
    // Zero takes the plural, so 0 gives "0 days".
    return count == 1 ? QStringLiteral("1 day") : QString::number(count) + QStringLiteral(" days");
}
}  // namespace

QString ShareCardTexts::days(int count, AppLanguage language) {
    switch (language) {
        case AppLanguage::Korean: return QString::number(count) + QStringLiteral("일");
        case AppLanguage::Japanese: return QString::number(count) + QStringLiteral("日");
        case AppLanguage::English: break;
    }
    return englishDays(count);
}

QString ShareCardTexts::noSpendOutOf(int count, AppLanguage language) {
    switch (language) {
        case AppLanguage::Korean: return QString::number(count) + QStringLiteral("일 중");
        case AppLanguage::Japanese: return QString::number(count) + QStringLiteral("日中");
        case AppLanguage::English: break;
    }
    // The plural choice stays in englishDays, so both English texts agree on it; a count of 0
    // gives "of 0 days".
    return QStringLiteral("of ") + englishDays(count);
}

QString ShareCardTexts::tagline(AppLanguage language) {
    // The order is Korean, Japanese, English; swapping two texts would show the wrong language.
    return Texts3{QStringLiteral("매일의 지출을 가볍게 기록해요"), QStringLiteral("毎日の支出を気軽に記録"),
                  QStringLiteral("Your spending, simply kept")}
        .in(language);
}

}  // namespace quillet
