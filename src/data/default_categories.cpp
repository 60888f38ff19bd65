/*
 * Builds the default categories in one language and reduces a locale name to one of three language
 * codes. Both category lists pass through pick(), which copies id, icon, order and flag unchanged
 * and chooses just the name. The lists are kept as static seeds, and each call returns a fresh
 * result.
 */
#include "data/default_categories.h"

#include <QLocale>

namespace quillet::DefaultCategories {

namespace {
struct SeedNames {
    const char* id;
    const char* iconName;
    int sortOrder;
    bool isDefault;
    const char* korean;
    const char* japanese;
    const char* english;
};

QList<DefaultCategory> pick(const QList<SeedNames>& seeds, const QString& languageCode) {
    QList<DefaultCategory> result;
    for (const auto& seed : seeds) {
        // The code is compared exactly: "ko_KR" would get English names, so a locale name goes
        // through detectLanguageCode() first.
        const char* name = languageCode == QStringLiteral("ko")   ? seed.korean
                           : languageCode == QStringLiteral("ja") ? seed.japanese
                                                                  : seed.english;
        result.append({QString::fromUtf8(seed.id), QString::fromUtf8(name), QString::fromUtf8(seed.iconName),
                       seed.sortOrder, seed.isDefault});
    }
    return result;
}
}  // namespace

QList<DefaultCategory> expenseCategories(const QString& languageCode) {
    // The id "other" is fixed in ExpenseDatabase too, which refuses to delete it and keeps it at
    // 999 when reordering. Changing the id or the order here means changing both places.
    static const QList<SeedNames> seeds{
        {"food", "restaurant", 0, false, "식비", "食費", "Food"},
        {"cafe", "local_cafe", 1, false, "카페", "カフェ", "Cafe"},
        {"transport", "directions_car", 2, false, "교통", "交通費", "Transport"},
        {"shopping", "shopping_bag", 3, false, "쇼핑", "買い物", "Shopping"},
        {"living", "home", 4, false, "생활비", "生活費", "Living"},
        {"medical", "medical_services", 5, false, "의료", "医療費", "Medical"},
        {"other", "more_horiz", 999, true, "기타", "その他", "Other"},
    };
    return pick(seeds, languageCode);
}

QList<DefaultCategory> incomeCategories(const QString& languageCode) {
    static const QList<SeedNames> seeds{
        {"income_salary", "payments", 0, false, "월급", "給料", "Salary"},
        {"income_bonus", "payments", 1, false, "상여", "ボーナス", "Bonus"},
        {"income_financial", "payments", 2, false, "금융소득", "金融所得", "Investment"},
        {"income_allowance", "payments", 3, false, "용돈", "お小遣い", "Allowance"},
    };
    return pick(seeds, languageCode);
}

QString detectLanguageCode(const QString& localeName) {
    QString language = localeName;
    language.replace(QLatin1Char('-'), QLatin1Char('_'));
    // The second cut serves names without a territory: "ko.UTF-8" has no underscore, so the dot
    // ends it and leaves "ko". A name such as "C" passes both cuts and falls through to "en".
    language = language.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('.'), 0, 0);
    if (language == QStringLiteral("ko") || language == QStringLiteral("ja") || language == QStringLiteral("en"))
        return language;
    return QStringLiteral("en");
}

QString detectLanguageCode() { return detectLanguageCode(QLocale::system().name()); }

}  // namespace quillet::DefaultCategories
