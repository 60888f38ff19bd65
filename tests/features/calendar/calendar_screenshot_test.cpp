/*
 * Fills one month with expenses and incomes, then draws the calendar tab once per screenshot
 * language and saves each picture as a PNG. The data is written once and shared by the runs, while
 * the container and the screen are built anew for each language and currency. Besides the saved
 * file, the runs in other languages check that no Korean text appears apart from the seeded names.
 */
#include "calendar_screen_env.h"

#include "features/calendar/presentation/calendar_tab_controller.h"
#include "features/calendar/presentation/desktop/desktop_calendar_screen.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QImage>

namespace quillet::test {
namespace {

class CalendarScreenshotTest : public CalendarScreenTest {};

// Renders the calendar tab with a month of spending, a selected day with
// expenses and an income, in the three languages, so that a person can look
// at them under the build folder. In Japanese and English, with the yen and
// the dollar, no Korean shows but the user's own names.
TEST_P(CalendarScreenshotTest, RendersTheCalendarTabInEveryLanguage) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/calendar"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The counted expenses below add up to 178000, well under this budget; the excluded 8000 stays
    // out of that sum.
    setMonthlyBudget(600000);
    const struct {
        int day;
        double amount;
        const char* store;
        const char* category;
        bool excluded;
    } spending[] = {{1, 12000, "편의점", "food", false},    {2, 45000, "마트 장보기", "food", false},
                    {4, 8000, "주차", "food", true},         {7, 5500, "스타벅스", "cafe", false},
                    {8, 61000, "가족 외식", "food", false}, {10, 18000, "점심", "food", false},
                    {10, 4500, "커피", "cafe", false},       {14, 23000, "서점", "food", false},
                    {15, 9000, "카페 라떼", "cafe", false}};
    for (const auto& item : spending) {
        addExpense(item.amount, QDateTime(QDate(2025, 4, item.day), QTime(12, 30)), QString::fromUtf8(item.store),
                   QString::fromLatin1(item.category), item.excluded);
    }
    incomes->incomes = {incomeOn("pay", 3200000, {2025, 4, 10}, "회사"), incomeOn("bonus", 500000, {2025, 4, 25}, "보너스")};
    // The row is found by its amount, so 18000 must stay unique among the expenses above.
    db->execute(QStringLiteral("UPDATE expenses SET is_fixed_expense = 1 WHERE amount = 18000"));
    QStringList userData{QStringLiteral("식비"), QStringLiteral("카페"), QStringLiteral("회사"),
                         QStringLiteral("보너스"), QStringLiteral("월급")};
    // Any Korean name added to the data must also be in this list, or the check at the end reports
    // it.
    for (const auto& item : spending) userData << QString::fromUtf8(item.store);
    // Paired with the screenshot languages by position, so both lists need the same order and
    // length.
    const char* const currencies[] = {"KRW", "JPY", "USD"};
    int index = 0;

    for (const auto& [language, code] : test::kScreenshotLanguages) {
        ScopedLanguage scoped(language);
        AppTheme::apply(*qApp, false);
        // The previous screen ended with its loop pass, so no screen still refers to the container
        // replaced here.
        container = std::make_unique<ProviderContainer>(overrides(QString::fromLatin1(currencies[index++])));
        DesktopCalendarScreen screen(*container);
        screen.resize(1180, 760);
        screen.show();
        settle();
        screen.controller().selectDay(QDate(2025, 4, 10));
        settle();
        const QString path = QStringLiteral("%1/calendar_tab_%2.png").arg(folder, QString::fromLatin1(code));
        ASSERT_TRUE(screen.grab().toImage().save(path));
        EXPECT_TRUE(QFile::exists(path));
        if (language != AppLanguage::Korean) {
            EXPECT_EQ(koreanOutsideUserData(screen, userData), QStringList()) << code;
        }
    }
}

// The file names carry the language but not the zone, so a second zone would overwrite the same
// pictures.
INSTANTIATE_TEST_SUITE_P(Seoul, CalendarScreenshotTest, ::testing::Values("Asia/Seoul"), zoneName);

}  // namespace
}  // namespace quillet::test
