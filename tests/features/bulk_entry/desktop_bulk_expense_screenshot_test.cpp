/*
 * Drives the bulk entry screen as a user would: text is put on the clipboard, pasted into the
 * grid, one more row is filled through the model, and everything is saved. Each language and theme
 * gets its own database, provider container and screen, so no rows carry over between passes.
 * Images are written after the paste and after the save; the test itself only asserts that the
 * files were written, that a banner shows after the save, and which Korean texts are painted.
 */
#include "core/database/database.h"
#include "data/expense_database.h"
#include "features/bulk_entry/presentation/bulk_expense_grid_model.h"
#include "features/bulk_entry/presentation/desktop/desktop_bulk_expense_screen.h"
#include "platform/clock/fake_clock.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "support/await_task.h"
#include "support/database_test_env.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Renders the grid after a paste (valid, invalid and empty rows, an income
// row) and after saving it (the invalid rows kept, the banner and the
// summary) in the three languages and both themes, so that a person can look
// at it under the build folder. In Japanese and English no Korean is painted
// but what the user pasted and the category names.
TEST(DesktopBulkExpenseScreenshotTest, RendersTheGridInEveryLanguageAndTheme) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/bulk_entry"));
    ASSERT_TRUE(QDir().mkpath(folder));
    FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // Korean that may be painted in the other languages: the two category names and the texts of
    // the pasted and typed rows. New Korean test data must be added here, or the checks below
    // count it as the screen's own text.
    const QStringList userData{QStringLiteral("식비"),     QStringLiteral("카페"),   QStringLiteral("이마트"),
                               QStringLiteral("장보기"),   QStringLiteral("스타벅스"), QStringLiteral("없는 카테고리"),
                               QStringLiteral("편의점"),   QStringLiteral("날짜 오류"), QStringLiteral("환불"),
                               QStringLiteral("회사")};
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        for (const bool dark : {false, true}) {
            test::ScopedLanguage scoped(language);
            test::DatabaseTestEnv env;
            // Each pass has a new database, so categories cached by the pass before must not reach
            // this screen.
            CategoryService::resetCacheForTesting();
            test::awaitTask(ExpenseDatabase::instance().database());
            Database& db = *ExpenseDatabase::instance().openDatabase();
            // Only the two categories below remain, so the third pasted row names one that does
            // not exist.
            db.execute(QStringLiteral("DELETE FROM categories"));
            db.insert(QStringLiteral("categories"), Row{{"id", "food"}, {"name", "식비"}, {"emoji", "restaurant"},
                                                        {"sortOrder", 0}, {"isDefault", 1}});
            db.insert(QStringLiteral("categories"), Row{{"id", "cafe"}, {"name", "카페"}, {"emoji", "local_cafe"},
                                                        {"sortOrder", 1}, {"isDefault", 1}});
            AppTheme::apply(*qApp, dark);
            ProviderContainer container;
            DesktopBulkExpenseScreen screen(container);
            screen.resize(1200, 720);
            screen.show();
            // The pasted rows refer to categories by name, so the paste waits until the screen has
            // them.
            ASSERT_TRUE(test::processEventsUntil([&] { return screen.categoriesLoaded(); }));
            QApplication::clipboard()->setText(QStringLiteral(
                "2025-01-15\t12,500원\t식비\t이마트\t장보기\r\n"
                "2025.01.16 08:30\t4,800\t카페\t스타벅스\r\n"
                "2025-02-30\t9000\t없는 카테고리\t편의점\t날짜 오류\r\n"
                "2025-01-20\t-3000\t\t환불\r\n"));
            screen.pasteFromClipboard();
            // The four pasted rows are 0 to 3, so the income goes in row 4. Column 2, the
            // category, is left unset.
            screen.model()->setType(4, BulkEntryType::income);
            screen.model()->setCellByColumn(4, 0, QStringLiteral("2025-01-25"));
            screen.model()->setCellByColumn(4, 1, QStringLiteral("3,000,000"));
            screen.model()->setCellByColumn(4, 3, QStringLiteral("회사"));
            QApplication::processEvents();
            const QString name = QStringLiteral("%1/grid_%2_%3.png").arg(folder, QString::fromLatin1(code), dark ? "dark" : "light");
            ASSERT_TRUE(screen.grab().toImage().save(name));
            const QStringList pasted = test::koreanOutsideUserData(screen, userData);
            if (language == AppLanguage::Korean) EXPECT_FALSE(pasted.isEmpty());  // the check sees the grid's own texts
            else EXPECT_EQ(pasted, QStringList()) << code;

            test::awaitTask(screen.saveAll());
            QApplication::processEvents();
            ASSERT_FALSE(screen.bannerText().isEmpty());  // two rows with invalid input stay
            const QString saved = QStringLiteral("%1/grid_saved_%2_%3.png").arg(folder, QString::fromLatin1(code), dark ? "dark" : "light");
            ASSERT_TRUE(screen.grab().toImage().save(saved));
            if (language != AppLanguage::Korean) EXPECT_EQ(test::koreanOutsideUserData(screen, userData), QStringList()) << code;
            CategoryService::resetCacheForTesting();
        }
    }
    // The theme is set on the application object, which outlives the loops, so tests that run
    // later in this process get the light one.
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet
