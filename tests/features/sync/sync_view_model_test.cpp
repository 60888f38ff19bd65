#include "features/sync/presentation/sync_view_model.h"

#include "l10n/app_language.h"
#include "platform/clock/fake_clock.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace quillet {
namespace {

class LanguageScope {
public:
    LanguageScope(QLocale::Language language, QLocale::Country country) : _locale(QLocale()), _language(currentLanguage()) {
        QLocale::setDefault(QLocale(language, country));
        setCurrentLanguage(languageForLocale(QLocale()));
    }
    ~LanguageScope() {
        QLocale::setDefault(_locale);
        setCurrentLanguage(_language);
    }

private:
    QLocale _locale;
    AppLanguage _language;
};

TEST(SyncViewModelFormat, LastSyncTimeReadsAsTodayYesterdayOrADate) {
    FakeClock clock(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    struct Case {
        const char* name;
        QLocale::Language language;
        QLocale::Country country;
        QDateTime time;
        QString expected;
    };
    const Case cases[] = {
        {"today in Korean", QLocale::Korean, QLocale::SouthKorea, QDateTime(QDate(2025, 3, 10), QTime(8, 5)), QStringLiteral("오늘 08:05")},
        {"yesterday in English", QLocale::English, QLocale::UnitedStates, QDateTime(QDate(2025, 3, 9), QTime(23, 59)), QStringLiteral("Yesterday 23:59")},
        {"same year in Japanese", QLocale::Japanese, QLocale::Japan, QDateTime(QDate(2025, 3, 3), QTime(14, 0)), QStringLiteral("3月3日 14:00")},
        {"earlier year in English", QLocale::English, QLocale::UnitedStates, QDateTime(QDate(2023, 3, 3), QTime(14, 0)), QStringLiteral("Mar 3, 2023 14:00")},
        {"earlier year in Korean", QLocale::Korean, QLocale::SouthKorea, QDateTime(QDate(2023, 3, 3), QTime(14, 0)), QStringLiteral("2023년 3월 3일 14:00")},
        // 14:30 UTC on the 9th is 23:30 in Seoul: the evening before.
        {"a UTC time is shown in local time", QLocale::English, QLocale::UnitedStates,
         QDateTime(QDate(2025, 3, 9), QTime(14, 30), QTimeZone::utc()), QStringLiteral("Yesterday 23:30")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageScope language(c.language, c.country);
        EXPECT_EQ(SyncViewModel::formatLastSyncAt(c.time), c.expected);
    }
}

}  // namespace
}  // namespace quillet
