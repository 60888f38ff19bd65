#include "features/stats/presentation/widgets/desktop_stats_card.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillet::test {
namespace {

QWidget* statsCardContentOfHeight(int height) {
    auto* content = new QWidget;
    content->setFixedHeight(height);
    return content;
}

// A card whose content is replaced must not shrink to its header until the
// next turn of the loop: the sections below it would scroll into view and
// start reading for nothing.
TEST(DesktopStatsCardTest, ANewContentShowsAtOnceAndTheCardKeepsItsHeight) {
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* card = new DesktopStatsCard(QStringLiteral("Title"), QStringLiteral("trending_up"), &page);
    auto* below = new QWidget(&page);
    below->setFixedHeight(40);
    layout->addWidget(card);
    layout->addWidget(below);
    layout->addStretch();
    card->setContent(statsCardContentOfHeight(200));
    page.resize(400, 900);
    page.show();
    QCoreApplication::processEvents();
    const int belowTop = below->geometry().top();

    QWidget* replacement = statsCardContentOfHeight(200);
    card->setContent(replacement);
    EXPECT_TRUE(replacement->isVisible());
    layout->activate();
    EXPECT_EQ(below->geometry().top(), belowTop);

    // A content its owner hid on purpose stays hidden.
    QWidget* hidden = statsCardContentOfHeight(200);
    hidden->hide();
    card->setContent(hidden);
    EXPECT_FALSE(hidden->isVisible());
}

}  // namespace
}  // namespace quillet::test
