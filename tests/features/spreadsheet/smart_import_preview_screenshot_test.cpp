#include "features/spreadsheet/smart_import_preview_test_env.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QTest>

namespace quillet::test {
namespace {

using SmartImportPreviewScreenshotTest = SmartImportPreviewTest;

// The page from the cache and from the AI service (with names to match) in
// the three languages, under the build folder for a person to look at; no
// Korean outside the Korean pages but the ledger's own names.
TEST_F(SmartImportPreviewScreenshotTest, RendersFromTheCacheAndFromTheAi) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/smart_import"));
    ASSERT_TRUE(QDir().mkpath(folder));
    AppTheme::apply(*qApp, false);
    QList<RecipeEntry> rows{entry(3, {2025, 4, 1}, 5500, QStringLiteral("Starbucks"), QStringLiteral("Cafe")),
                            entry(4, {2025, 4, 2}, 3000000, QStringLiteral("ACME Corp"), QString(), true),
                            entry(5, {2025, 4, 3}, 1450, QStringLiteral("Metro"), QStringLiteral("Transit")),
                            entry(6, {2025, 4, 4}, 12800, QString(), QStringLiteral("Gifts")),
                            entry(7, {2025, 4, 5}, 42000, QStringLiteral("Pet Shop"), QStringLiteral("Pets")),
                            entry(8, {2025, 4, 6}, 8900, QStringLiteral("Bakery"), QStringLiteral("Cafe")),
                            entry(9, {2025, 4, 7}, 2300, QStringLiteral("Kiosk"), QStringLiteral("Snacks"))};
    // The ledger's category names and the amounts in the user's currency, won.
    QStringList userData{QStringLiteral("식비"), QStringLiteral("카페"), QStringLiteral("기타")};
    const auto won = previewContainer.read(currencyFormatterProvider);
    for (const RecipeEntry& row : rows) userData << won->format(qint64(row.amount));
    for (const auto& [language, code] : kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        for (const bool fromCache : {true, false}) {
            const SmartImportAnalysis analysis =
                fromCache ? analysisOf(rows.mid(0, 3), {}, true) : analysisOf(rows, {"Gifts", "Pets", "Snacks"}, false, 1, 2);
            SmartImportPreviewScreen* screen = open(analysis);
            ASSERT_TRUE(screen);
            // The page slides up; the picture is taken once it stands.
            QTest::qWait(transitionOf(PageKind::bottom).inMs + 150);
            const QString name = fromCache ? QStringLiteral("from_cache") : QStringLiteral("from_ai");
            ASSERT_TRUE(window->grab().toImage().save(QStringLiteral("%1/%2_%3.png").arg(folder, name, QString::fromLatin1(code))));
            if (language != AppLanguage::Korean) EXPECT_EQ(koreanOutsideUserData(*screen, userData), QStringList{}) << name.toStdString();
        }
    }
}

}  // namespace
}  // namespace quillet::test
