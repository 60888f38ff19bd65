/*
 * Checks the announcement banner's card on its own, without a container or backend: posts are
 * built from JSON, and taps are counted by a callback. The first test compares what the card says
 * about itself with what it really paints and how it reacts to mouse and keys. The second renders
 * the kinds in each screenshot language and theme, saves the pictures and looks for Korean text
 * where there should be none.
 */
#include "features/announcement/domain/app_content_post.h"
#include "features/announcement/presentation/widgets/announcement_banner_card.h"
#include "support/painted_texts.h"
#include "support/scoped_language.h"
#include "theme/app_theme.h"
#include "theme/icon_font.h"

#include "base/json.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// The summary is passed as Json so that a missing one (null) and an empty one can be told apart in
// the input. The card treats both as having one line.
AppContentPost bannerCardPost(const char* kind, const char* actionType, Json summary) {
    return AppContentPost::fromJson(Json{{"id", "b1"}, {"slug", "b1"}, {"kind", kind}, {"title", "Spring event with a title long enough to be cut"},
                                         {"summary", summary}, {"action", {{"type", actionType}}}});
}

TEST(AnnouncementBannerCardTest, OnlyAPostWithAnActionTakesATapAndShowsTheChevron) {
    struct Case {
        const char* actionType;
        Json summary;
        bool tappable;
        int lines;
    };
    const Case cases[] = {
        {"none", "Until the end of March", false, 2},
        {"none", Json(), false, 1},
        {"detail", Json(), true, 1},
        {"external", "Until the end of March", true, 2},
        {"internal", "", true, 1},
    };
    // Heights kept from the rows, to be compared after the loop. Each row overwrites the value of
    // its line count, so the last one of each kind remains.
    int oneLine = 0, twoLines = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.actionType) + (c.summary.is_string() ? " with summary" : ""));
        int taps = 0;
        AnnouncementBannerCard card(bannerCardPost("event", c.actionType, c.summary), [&taps] { ++taps; });
        card.resize(420, card.sizeHint().height());
        card.show();
        EXPECT_EQ(card.showsChevron(), c.tappable);
        EXPECT_EQ(card.lineCount(), c.lines);
        (c.lines == 1 ? oneLine : twoLines) = card.sizeHint().height();
        QStringList painted;
        // Reads the texts from the painting itself, so a chevron or summary that is merely claimed
        // by the getters would be noticed. At 420 wide the summary is painted uncut and can be
        // compared as a whole.
        for (const test::PaintedText& text : test::paintedTexts(card)) painted << text.text;
        EXPECT_EQ(painted.contains(IconFont::glyph(QStringLiteral("chevron_right"))), c.tappable);
        EXPECT_EQ(painted.contains(QStringLiteral("Until the end of March")), c.lines == 2);

        // Press and release are sent apart because the pressed look exists only between them.
        QTest::mousePress(&card, Qt::LeftButton);
        EXPECT_EQ(card.isDown(), c.tappable) << "the pressed look only with an action";
        QTest::mouseRelease(&card, Qt::LeftButton);
        card.setFocus();
        QTest::keyClick(&card, Qt::Key_Return);
        QTest::keyClick(&card, Qt::Key_Space);
        // Three ways to trigger the card, one tap each: the mouse release, Return and Space.
        EXPECT_EQ(taps, c.tappable ? 3 : 0);
        EXPECT_EQ(card.focusPolicy() == Qt::NoFocus, !c.tappable);
    }
    EXPECT_LT(oneLine, twoLines);
}

// For a person to look at under the build folder: each kind's card, in each
// language, with and without a summary and an action.
TEST(AnnouncementBannerCardTest, Screenshots) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/announcement"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const char* kinds[] = {"notice", "event", "feature", "emergency", "maintenance", "legal", "update"};
    for (const auto& [language, code] : test::kScreenshotLanguages) {
        test::ScopedLanguage scoped(language);
        for (const bool dark : {false, true}) {
            AppTheme::apply(*qApp, dark);
            QWidget page;
            page.setAttribute(Qt::WA_StyledBackground);
            auto* column = new QVBoxLayout(&page);
            int index = 0;
            for (const char* kind : kinds) {
                // Even positions get a summary and odd ones none; position 3, the emergency card,
                // also has no action. One page thus shows the forms side by side.
                const bool withSummary = index % 2 == 0;
                column->addWidget(new AnnouncementBannerCard(
                    bannerCardPost(kind, index == 3 ? "none" : "detail", withSummary ? Json("A summary on the second line, cut when it is longer than the card") : Json()),
                    [] {}, &page));
                ++index;
            }
            page.resize(460, page.sizeHint().height());
            page.show();
            QApplication::processEvents();
            EXPECT_TRUE(page.grab().save(QStringLiteral("%1/banner_cards_%2_%3.png").arg(folder, QLatin1String(code), dark ? "dark" : "light")));
            // Korean pictures are left out of the check, since Korean is what they should contain.
            if (language != AppLanguage::Korean) EXPECT_EQ(test::koreanOutsideUserData(page, {}), QStringList());
        }
    }
    // Puts the light theme back for later tests, as it is set on the whole application.
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet
