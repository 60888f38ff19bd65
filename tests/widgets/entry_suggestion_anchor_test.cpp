/*
 * Drives the anchor through a real line edit in a shown window, on a clock moved by hand. A case
 * stores its answers first, then sets the field's text, then advances the clock; the query
 * callback notes what was asked and returns the stored answer. The checks read the anchor, the
 * field and the noted queries and picks.
 */
#include "widgets/entry_suggestion_anchor.h"

#include "platform/clock/fake_clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillet {
namespace {

struct Form {
    explicit Form(int fieldTop) {
        window.resize(600, 600);
        field = new QLineEdit(&window);
        field->setGeometry(20, fieldTop, 300, 36);
        window.show();
        field->setFocus();
        // hasFocus() is true only inside the active window, so the Escape case depends on this as
        // well as on setFocus().
        QApplication::setActiveWindow(&window);
        anchor = new EntrySuggestionAnchor(
            field,
            [this](QString query) -> QCoro::Task<QStringList> {
                // Nothing is awaited, so the answer is ready within the advance() that sets off
                // the query; a text with no entry gets an empty list.
                asked << query;
                co_return answers.value(query);
            },
            [this](const QString& picked) { selected << picked; });
    }
    // setText() emits textChanged but not textEdited, so an anchor listening just for the latter
    // would miss this typing.
    void type(const QString& text) {
        field->setText(text);
    }
    FakeClock clock;
    QWidget window;
    QLineEdit* field;
    EntrySuggestionAnchor* anchor;
    QHash<QString, QStringList> answers;
    QStringList asked;
    QStringList selected;
};

TEST(EntrySuggestionAnchorTest, AsksOncePerPauseAndNeverForTheTextJustPicked) {
    Form form(300);
    form.answers.insert(QStringLiteral("Sta"), {QStringLiteral("Starbucks"), QStringLiteral("Stadium Bar")});
    form.answers.insert(QStringLiteral("Starbucks"), {QStringLiteral("Starbucks")});
    // Each new text restarts the wait: gaps of 100 are too short and the final 150 is enough, so
    // "S" and "St" are never asked.
    form.type(QStringLiteral("S"));
    form.clock.advance(100);
    form.type(QStringLiteral("St"));
    form.clock.advance(100);
    form.type(QStringLiteral("Sta"));
    form.clock.advance(150);
    EXPECT_EQ(form.asked, QStringList{QStringLiteral("Sta")});
    ASSERT_TRUE(form.anchor->isOpen());
    EXPECT_EQ(form.anchor->items().size(), 2);

    form.anchor->select(QStringLiteral("Starbucks"));
    EXPECT_EQ(form.field->text(), QStringLiteral("Starbucks"));
    EXPECT_EQ(form.field->cursorPosition(), 9);
    EXPECT_EQ(form.selected, QStringList{QStringLiteral("Starbucks")});
    EXPECT_FALSE(form.anchor->isOpen());
    form.type(QStringLiteral("Starbucks "));  // a trailing blank is still the picked text
    form.clock.advance(500);
    EXPECT_EQ(form.asked.size(), 1);
    // The clock stands still between these two texts, so they add one query, not two.
    form.type(QStringLiteral("Starbucks"));
    form.type(QStringLiteral("Starbucksx"));
    form.clock.advance(150);
    EXPECT_EQ(form.asked.size(), 2);
}

TEST(EntrySuggestionAnchorTest, AnAnswerOfOnlyTheTypedTextShowsNothing) {
    Form form(300);
    form.answers.insert(QStringLiteral("Sunrise Bakery"), {QStringLiteral("Sunrise Bakery")});
    form.type(QStringLiteral("Sunrise Bakery"));
    form.clock.advance(150);
    EXPECT_FALSE(form.anchor->isOpen());
}

TEST(EntrySuggestionAnchorTest, EscapeClosesTheListAndTheFieldKeepsFocus) {
    Form form(300);
    form.answers.insert(QStringLiteral("su"), {QStringLiteral("Sunrise Bakery"), QStringLiteral("Subway")});
    form.type(QStringLiteral("su"));
    form.clock.advance(150);
    ASSERT_TRUE(form.anchor->isOpen());
    QTest::keyClick(form.field, Qt::Key_Escape);
    EXPECT_FALSE(form.anchor->isOpen());
    EXPECT_TRUE(form.field->hasFocus());
}

TEST(EntrySuggestionAnchorTest, ListOpensAboveWhenThereIsRoomElseBelow) {
    Form low(300);
    // Seven rows of 44 would take 308, but the height stops at 220, which puts the top at 74.
    low.answers.insert(QStringLiteral("a"), QStringList(7, QStringLiteral("apple")));
    low.type(QStringLiteral("a"));
    low.clock.advance(150);
    ASSERT_TRUE(low.anchor->isOpen());
    EXPECT_EQ(low.anchor->list()->geometry(), QRect(20, 300 - 6 - 220, 300, 220));

    Form high(30);
    // Above the field there is 30 - 6 = 24, less than one row of 44, so the list goes below, at
    // 72.
    high.answers.insert(QStringLiteral("a"), {QStringLiteral("apple")});
    high.type(QStringLiteral("a"));
    high.clock.advance(150);
    ASSERT_TRUE(high.anchor->isOpen());
    EXPECT_EQ(high.anchor->list()->geometry(), QRect(20, 30 + 36 + 6, 300, 44));

    Form middle(120);  // 114 of room: the list is cut to it
    // Five rows want 220 and would fit below, yet the list stays above.
    middle.answers.insert(QStringLiteral("a"), QStringList(5, QStringLiteral("apple")));
    middle.type(QStringLiteral("a"));
    middle.clock.advance(150);
    EXPECT_EQ(middle.anchor->list()->geometry(), QRect(20, 0, 300, 114));
}

TEST(EntrySuggestionAnchorTest, HighlightIgnoresCaseAndKeepsTheSuggestionsLetters) {
    // A match at either end leaves no empty run beside it, and the runs joined give back the
    // suggestion.
    EXPECT_EQ(suggestionHighlightRuns(QStringLiteral("Sunrise Bakery"), QStringLiteral("sun")),
              (std::vector<HighlightRun>{{QStringLiteral("Sun"), true}, {QStringLiteral("rise Bakery"), false}}));
    EXPECT_EQ(suggestionHighlightRuns(QStringLiteral("Sunrise"), QStringLiteral("x")),
              (std::vector<HighlightRun>{{QStringLiteral("Sunrise"), false}}));
    EXPECT_EQ(suggestionHighlightRuns(QStringLiteral("a Bak"), QStringLiteral("bak")),
              (std::vector<HighlightRun>{{QStringLiteral("a "), false}, {QStringLiteral("Bak"), true}}));
}

}  // namespace
}  // namespace quillet
