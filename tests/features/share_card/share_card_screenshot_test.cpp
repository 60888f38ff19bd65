/*
 * Draws the share cards and the sheet that offers them, and saves the pictures as PNG files for a
 * person to look at. The tests fail when a folder can't be made or a file can't be saved; they
 * don't compare the pictures with anything. Both build fixed figures, switch the language for one
 * round of a loop, draw the widget and put the language code in the file name.
 */
#include "core/currency/currency_formatter.h"
#include "features/share_card/domain/share_card_data.h"
#include "core/currency/currency_provider.h"
#include "core/shell/shell_providers.h"
#include "features/share_card/presentation/widgets/share_card_sheet.h"
#include "features/share_card/presentation/widgets/share_card_view.h"
#include "platform/state/provider_container.h"
#include "support/temp_dir.h"
#include "theme/app_theme.h"

#include <QApplication>
#include "support/scoped_language.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Every kind of card in both shapes and the three languages, under
// screenshots/share_card.
TEST(ShareCardScreenshotTest, EveryCardInBothShapes) {
    // The folder is relative to the working directory, so where the pictures land depends on where
    // the test is run. mkpath also succeeds when the folder exists.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/share_card"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The inputs made in the loop hold a pointer to this formatter, so it is declared outside and
    // outlives them.
    const CurrencyFormatter won(CurrencyConfig::fromCode(QStringLiteral("KRW")));
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        // The language holds until the end of this round, so the cards are both built and drawn
        // under it.
        test::ScopedLanguage scoped(language);
        const ShareCardInputs inputs{false, 10, true, QStringLiteral("3/1 ~ 3/31"), &won};
        QList<CategoryAnalysisItem> categories;
        // These names are data, not translated text, and stay Korean in all the languages. They
        // are not ASCII, which is why they are read as UTF-8 and the icon keys as Latin-1.
        const char* names[] = {"식비", "카페", "교통", "쇼핑", "생활", "문화"};
        const char* icons[] = {"restaurant", "local_cafe", "directions_bus", "shopping_bag", "home", "movie"};
        for (int i = 0; i < 6; ++i)
            categories << CategoryAnalysisItem{QString::number(i), QString::fromUtf8(names[i]), QString::fromLatin1(icons[i]),
                                               100 - i * 10, 0.34 - i * 0.05};
        // 342,000 of 500,000 is 68.4%, so this card shows a month within its budget.
        MonthlyReviewEntity review;
        review.totalBudget = 500000;
        review.totalSpent = 342000;
        review.noSpendDays = 3;
        for (const CategoryAnalysisItem& item : categories)
            review.topCategories << CategorySpending{item.categoryId, item.categoryName, item.emoji, item.amount, item.percentage};
        // 300,000 plus 20,000 carried over is 320,000; with 348,000 used, this card shows a budget
        // overrun by 28,000.
        CustomBudgetStatusEntity status;
        status.budget.name = QStringLiteral("여행");
        status.budget.emoji = QStringLiteral("flight");
        status.amount = 300000;
        status.carryOver = 20000;
        status.usedAmount = 348000;
        // The builders' results are dereferenced without a check, so the figures above must keep
        // qualifying for a card, with spending above 0 and amounts shown.
        const std::pair<const char*, ShareCard> cards[] = {
            {"period_summary", ShareCard::of(*buildPeriodSummaryCardData({2500000, 1342000, 0, 4}, categories, inputs))},
            {"budget_review", ShareCard::of(*buildBudgetReviewCardData(review, inputs))},
            {"custom_budget", ShareCard::of(*buildCustomBudgetCardData(status, categories, inputs))},
            {"no_spend", ShareCard::of(*buildNoSpendCardData(4, true, inputs))},
        };
        for (const auto& [name, card] : cards) {
            for (const ShareCardRatio ratio : {ShareCardRatio::square, ShareCardRatio::story}) {
                ShareCardView view(card, ratio);
                // Kind, shape and language together make the name unique; without one of them
                // later pictures would overwrite earlier ones. The four values are filled in by
                // one arg() call, so a percent sign in the folder path is not taken for a
                // placeholder.
                const QString file = QStringLiteral("%1/%2_%3_%4.png")
                                         .arg(folder, QString::fromLatin1(name), shareCardRatioKey(ratio), QString::fromLatin1(code));
                // grab() draws the widget into a pixmap, so the view need not be shown first.
                ASSERT_TRUE(view.grab().toImage().save(file));
            }
        }
    }
}

// The sheet over a statistics period, in the three languages.
TEST(ShareCardScreenshotTest, TheSheet) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/share_card"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The light theme is set explicitly, so a dark one applied earlier in the same process does
    // not carry over into the pictures.
    AppTheme::apply(*qApp, false);
    // The preferences start in an empty folder, so no stored choice, such as hidden amounts,
    // changes the sheet.
    test::TempDir temp;
    ProviderContainer container{std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(std::make_shared<Preferences>(temp.file(QStringLiteral("preferences.json")))),
        currencyFormatterProvider.overrideWithValue(
            std::make_shared<const CurrencyFormatter>(CurrencyConfig::fromCode(QStringLiteral("KRW")))),
    }};
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        ShareCardSheetSource source;
        source.entry = QStringLiteral("stats");
        source.summary = PeriodLedgerSummary{2500000, 1342000, 0, 4};
        source.categories << CategoryAnalysisItem{QStringLiteral("food"), QStringLiteral("식비"), QStringLiteral("restaurant"), 400000, 0.3};
        source.periodLabel = QStringLiteral("3/1 ~ 3/31");
        source.inProgress = true;
        source.periodDays = 10;
        ShareCardSheet sheet(container, source, nullptr);
        sheet.show();
        // This lets the events queued by show(), layout among them, run before the picture is
        // taken.
        QCoreApplication::processEvents();
        ASSERT_TRUE(sheet.grab().toImage().save(QStringLiteral("%1/sheet_%2.png").arg(folder, QString::fromLatin1(code))));
    }
}

}  // namespace
}  // namespace quillet
