/*
 * Drives real Qt widgets with synthetic scrolls, clicks and animation times. The scroll rule is
 * checked first as a plain function from a notification to hide, show or no answer; the listener
 * test then sends the same small steps through a live list's scroll bar and wheel events. The fade
 * test moves its animation clock by hand, so nothing waits on real time. The last two tests cover
 * a swiped row closing when its list scrolls, and the colour and corners of a painted tile.
 */
#include "shared/widgets/swipeable_delete_item.h"
#include "theme/app_colors.h"
#include "widgets/scroll_hidden_fade.h"
#include "widgets/scroll_hide_fab.h"
#include "widgets/tinted_stat_tile.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace quillet {
namespace {

using Kind = ScrollNotification::Kind;

// Describes a vertical move made by the user inside a range of 0 to 1000, so that a case only has
// to give the position and the delta.
ScrollNotification drag(double pixels, double delta) {
    return ScrollNotification{Kind::update, true, Qt::Vertical, pixels, 0, 1000, delta};
}

TEST(FabHiddenByScrollRuleTest, OnlyAVerticalDragAwayFromTheEndsCounts) {
    struct Case {
        const char* what;
        ScrollNotification notification;
        std::optional<bool> hidden;
    };
    // The threshold is strict: a delta of 2 gives no answer, 3 hides and -3 shows. Positions 0 and
    // 1000 count as the ends themselves, so they give no answer either, just like overscroll at
    // -10 or 1010. The wheel, horizontal, start and end cases use a delta of 30, far above the
    // threshold, so only the field under test can explain their result. No answer means keep the
    // present state, which is not the same as false, which shows the button.
    const Case cases[] = {
        {"3 towards the end hides", drag(500, 3), true},
        {"1 does nothing", drag(500, 1), std::nullopt},
        {"exactly 2 does nothing", drag(500, 2), std::nullopt},
        {"3 back towards the top shows", drag(500, -3), false},
        {"no delta counts as 0", ScrollNotification{Kind::update, true, Qt::Vertical, 500, 0, 1000, std::nullopt}, std::nullopt},
        {"overscroll at the bottom", drag(1010, 5), std::nullopt},
        {"at the bottom", drag(1000, 5), std::nullopt},
        {"at the top", drag(0, -5), std::nullopt},
        {"above the top", drag(-10, -5), std::nullopt},
        {"wheel or program", ScrollNotification{Kind::update, false, Qt::Vertical, 500, 0, 1000, 30}, std::nullopt},
        {"horizontal", ScrollNotification{Kind::update, true, Qt::Horizontal, 500, 0, 1000, 30}, std::nullopt},
        {"start of a scroll", ScrollNotification{Kind::start, true, Qt::Vertical, 500, 0, 1000, 30}, std::nullopt},
        {"end of a scroll", ScrollNotification{Kind::end, true, Qt::Vertical, 500, 0, 1000, 30}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(fabHiddenByScrollRule(c.notification), c.hidden) << c.what;
}

class ScrollListTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 200; ++i) list.addItem(QStringLiteral("row %1").arg(i));
        // In per-item mode the bar would count rows, and steps of 1 or 3 would no longer be
        // pixels.
        list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list.resize(200, 300);
        list.show();
        // The scroll range is worked out once the shown list has been laid out, so the bar's
        // maximum is read after the events have run.
        QApplication::processEvents();
        bar = list.verticalScrollBar();
        ASSERT_GT(bar->maximum(), 100);
    }
    QListWidget list;
    // Belongs to the list; set in SetUp.
    QScrollBar* bar = nullptr;
};

TEST_F(ScrollListTest, ListenerHidesWhileTheThumbIsDraggedDownAndShowsWhenDraggedBack) {
    std::vector<bool> reports;
    new FabScrollHideListener(&list, [&](bool hidden) { reports.push_back(hidden); });
    ASSERT_TRUE(list.findChild<QObject*>("fab_scroll_hide_listener"));

    // Holding the slider down is what marks the following setValue calls as a drag; the same calls
    // with the slider up count as moves by the program.
    bar->setSliderDown(true);
    bar->setValue(40);   // 40 down
    bar->setValue(41);   // 1: nothing
    bar->setValue(38);   // 3 back: show
    // A large step down, but it lands on the maximum, where the rule gives no answer, so the last
    // report stays false.
    bar->setValue(bar->maximum());  // reaching the end changes nothing
    bar->setSliderDown(false);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));

    // Moves that are not a drag: the program, and a mouse wheel step.
    reports.clear();
    bar->setValue(100);
    // One notch of a mouse wheel: an angle delta, no pixel delta and no scroll phase.
    QWheelEvent wheel(QPointF(50, 50), list.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Kept so that an event which never arrived cannot pass as a wheel step that was rightly
    // ignored.
    const int beforeWheel = bar->value();
    QApplication::sendEvent(list.viewport(), &wheel);
    EXPECT_NE(bar->value(), beforeWheel) << "the wheel reached the list";
    EXPECT_TRUE(reports.empty());

    // A touch pad scrolls with phased wheel events: that is the user dragging.
    QWheelEvent pad(QPointF(50, 50), list.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(0, -30), QPoint(0, -30),
                    Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
    const int beforePad = bar->value();
    QApplication::sendEvent(list.viewport(), &pad);
    // A step of 2 or less would fall under the threshold, and the missing report would then say
    // nothing about the touch pad.
    ASSERT_GT(bar->value() - beforePad, 2);
    EXPECT_EQ(reports, std::vector<bool>{true});
}

TEST(ScrollHiddenFadeTest, FadesEachWayFromWhereItStandsAndLetsClicksThroughWhenHidden) {
    QWidget window;
    int behindClicks = 0;
    int fabClicks = 0;
    auto* behind = new QPushButton(QStringLiteral("behind"), &window);
    behind->setGeometry(0, 0, 100, 40);
    QObject::connect(behind, &QPushButton::clicked, [&] { ++behindClicks; });
    auto* fab = new QPushButton(QStringLiteral("+"));
    QObject::connect(fab, &QPushButton::clicked, [&] { ++fabClicks; });
    // Created after the button behind and given the same geometry, the fade lies on top of it. A
    // click at (50, 20) can therefore reach the lower button only if the fade lets it through.
    auto* fade = new ScrollHiddenFade(fab, false, &window);
    fade->setGeometry(0, 0, 100, 40);
    window.resize(200, 100);
    window.show();
    QApplication::processEvents();
    auto* animation = fade->findChild<QVariantAnimation*>("scroll_hidden_fade_animation");
    ASSERT_TRUE(animation);
    // The click goes to the window and not to a widget, so Qt's own hit testing chooses the
    // receiver.
    auto clickAt = [&] { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 20)); };

    EXPECT_DOUBLE_EQ(fade->opacity(), 1);
    clickAt();
    EXPECT_EQ(fabClicks, 1);

    fade->setHidden(true);
    // The animation value runs evenly from 0 (shown) to 1 (hidden); 125 ms giving 0.5 means a full
    // run takes 250 ms. Opacity is derived from that value through a curve, so it is checked
    // separately.
    animation->setCurrentTime(125);
    EXPECT_DOUBLE_EQ(fade->animationValue(), 0.5);
    const double halfHidden = fade->opacity();
    EXPECT_GT(halfHidden, 0.1);
    EXPECT_LT(halfHidden, 0.5) << "ease-out: most of the fade happens early";

    // Turning back half-way runs from 0.5 to 0 in half the time.
    fade->setHidden(false);
    EXPECT_EQ(animation->duration(), 125);
    // The animation value has barely left 0.5, yet the opacity is now above one half where it was
    // below it a moment ago, because each direction uses its own curve.
    EXPECT_GT(fade->opacity(), 0.5) << "ease-in while showing";
    animation->setCurrentTime(125);
    EXPECT_DOUBLE_EQ(fade->opacity(), 1);

    fade->setHidden(true);
    animation->setCurrentTime(animation->duration());
    EXPECT_DOUBLE_EQ(fade->opacity(), 0);
    clickAt();
    EXPECT_EQ(fabClicks, 1);
    EXPECT_EQ(behindClicks, 1) << "a hidden button lets the click through";

    // Starting hidden sets the end state directly, with no fade to run through.
    ScrollHiddenFade startsHidden(new QPushButton(QStringLiteral("+")), true);
    EXPECT_DOUBLE_EQ(startsHidden.animationValue(), 1);
    EXPECT_DOUBLE_EQ(startsHidden.opacity(), 0);
}

TEST(SwipeableDeleteItemTest, AnOpenRowClosesWhenItsListScrolls) {
    QScrollArea area;
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    std::vector<SwipeableDeleteItem*> items;
    // Thirty rows of 50 pixels are far taller than the 300 pixel area, so the scroll to 40 below
    // really moves the list.
    for (int i = 0; i < 30; ++i) {
        auto* item = new SwipeableDeleteItem(new QLabel(QStringLiteral("row %1").arg(i)), true, [] {});
        item->setFixedHeight(50);
        column->addWidget(item);
        items.push_back(item);
    }
    area.setWidget(rows);
    area.setWidgetResizable(true);
    area.resize(300, 300);
    area.show();
    QApplication::processEvents();
    items[1]->setOpen(true);
    ASSERT_TRUE(items[1]->isOpen());
    // The program moves the bar here, and that is enough to close the row; the hide listener
    // ignores such a move.
    area.verticalScrollBar()->setValue(40);
    EXPECT_FALSE(items[1]->isOpen());
    EXPECT_FALSE(items[1]->action()->isVisible());
}

TEST(TintedStatTileTest, ALightTealTintWithRoundedCorners) {
    const BoxDecoration decoration = tintedStatTileDecoration();
    EXPECT_EQ(decoration.color.rgb(), AppColors::primary.rgb());
    EXPECT_GT(decoration.color.alpha(), 0);
    // Under a quarter of full opacity, so the card below stays visible through the tint.
    EXPECT_LT(decoration.color.alpha(), 0x40);
    EXPECT_GT(decoration.borderRadius, 0);
    // The match stops before the alpha, which leaves its exact value free.
    EXPECT_TRUE(decoration.styleSheet().contains(QStringLiteral("background: rgba(0,180,180,")));

    // Painted over the card colour of both themes, since a tint that shows on one might vanish on
    // the other.
    for (const QColor& card : {AppColors::light().surface, AppColors::dark().surface}) {
        QImage image(80, 40, QImage::Format_ARGB32);
        image.fill(card);
        QPainter painter(&image);
        decoration.paint(painter, QRectF(0, 0, 80, 40));
        // Painting has to be finished before the pixels are read back.
        painter.end();
        const QColor centre = image.pixelColor(40, 20);
        EXPECT_NE(centre, card);
        EXPECT_GE(centre.green(), centre.red()) << "tinted towards teal";
        // The outermost pixel lies outside the rounded shape and must keep the card colour
        // untouched.
        EXPECT_EQ(image.pixelColor(0, 0), card) << "rounded corner";
    }
}

}  // namespace
}  // namespace quillet
