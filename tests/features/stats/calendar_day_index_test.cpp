#include "features/stats/domain/calendar_day_index.h"
#include "features/stats/domain/category_id_positions.h"

#include "support/scoped_time_zone.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

// An instant `ms` from (or before) the local midnight that starts `day`.
qint64 localMs(const QDate& day, qint64 ms) { return day.startOfDay().toMSecsSinceEpoch() + ms; }

// The day starts are kept per span and zone: the same March, asked again
// after a switch of the zone and back, places each instant by that zone's
// midnights and gives them (New York's 9 March is 23 hours long, Seoul's 24).
TEST(CalendarDayIndexTest, KeptDayStartsFollowTheZone) {
    const QDate first(2025, 3, 1);
    constexpr qint64 kHour = 3600 * 1000;
    struct Case {
        const char* zone;
        QDate day;
        qint64 ms;
        int want;
    };
    const Case cases[] = {
        {"America/New_York", {2025, 3, 9}, 0, 8},         {"America/New_York", {2025, 3, 10}, -1, 8},
        {"America/New_York", {2025, 3, 10}, 0, 9},        {"Asia/Seoul", {2025, 3, 10}, -1, 8},
        {"Asia/Seoul", {2025, 3, 10}, 0, 9},              {"Asia/Seoul", {2025, 3, 31}, 23 * kHour, 30},
        {"Asia/Seoul", {2025, 4, 1}, 0, -1},              {"America/New_York", {2025, 2, 28}, 23 * kHour, -1},
        {"America/New_York", {2025, 3, 31}, 23 * kHour, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.day.toString(Qt::ISODate).toStdString());
        ScopedTimeZone zone(c.zone);
        const qint64 instant = localMs(c.day, c.ms);
        EXPECT_EQ(CalendarDayIndex(first, 31).indexOf(instant), c.want);
        // Asked again in the same zone, from the kept starts.
        EXPECT_EQ(CalendarDayIndex(first, 31).indexOf(instant), c.want);
        if (c.ms == 0 && c.want >= 0) EXPECT_EQ(CalendarDayIndex(first, 31).startOf(c.want), c.day.startOfDay());
    }
}

// Every string of an id finds the id's position, the shared one by its
// address and a copy by its text; new ids take the next position.
TEST(CategoryIdPositionsTest, EveryStringOfAnIdFindsItsPositionInTheOrderFirstMet) {
    CategoryIdPositions positions;
    const QString food = QStringLiteral("food");
    const QString cafe = QStringLiteral("cafe");
    EXPECT_EQ(positions.positionOf(food), 0);
    EXPECT_EQ(positions.positionOf(cafe), 1);
    EXPECT_EQ(positions.positionOf(food), 0);
    EXPECT_EQ(positions.positionOf(QString::fromUtf8("ca") + QStringLiteral("fe")), 1);
    EXPECT_EQ(positions.positionOf(QString()), 2);
    EXPECT_EQ(positions.positionOf(QStringLiteral("")), 2);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(positions.positionOf(QStringLiteral("category-%1").arg(i)), 3 + i);
    EXPECT_EQ(positions.positionOf(QStringLiteral("category-39")), 42);
    EXPECT_EQ(positions.size(), 43);
    EXPECT_EQ(positions.idAt(1), cafe);
}

}  // namespace
}  // namespace quillet::test
