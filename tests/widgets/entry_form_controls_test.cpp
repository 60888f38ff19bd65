/*
 * Tests the controls of the entry forms: the category grid and its cells, the labelled field, the
 * button that looks like a field, the segmented style and the digit grouping of amount fields.
 * Widgets are shown and events processed first where a check depends on layout or painting.
 * Colours are compared both through the widgets' own getters and in grabbed images. The grouping
 * tests send key presses, pastes and input method events to one line edit, since only edits by the
 * user are to be formatted.
 */
#include "models/category.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/category_select_button.h"
#include "widgets/category_select_grid.h"
#include "widgets/desktop_entry_form.h"
#include "widgets/entry_type_segmented_style.h"
#include "widgets/thousands_separator_field_binding.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillet {
namespace {

Category category(const QString& id, const QString& name, const QString& icon) {
    Category c;
    c.id = id;
    c.name = name;
    c.emoji = icon;
    return c;
}

// The ids end up in the cells' object names, such as category_cell_food, by which the tests find
// them. The last two carry an old emoji and an unknown icon name instead of a known one.
std::vector<Category> sampleCategories() {
    return {category("food", "Food", "restaurant"),       category("cafe", "Cafe", "local_cafe"),
            category("car", "Transport", "directions_car"), category("shop", "Shopping", "shopping_bag"),
            category("old", "Legacy", QStringLiteral("🍕")),   category("other", "Other", "no_such_icon")};
}

class EntryFormControlsTest : public ::testing::Test {
protected:
    // The theme belongs to the application and is shared by the tests in this process. Each starts
    // in light, which the colour checks expect, and a test that switches to dark is undone
    // afterwards.
    void SetUp() override { AppTheme::apply(*qApp, false); }
    void TearDown() override { AppTheme::apply(*qApp, false); }
};

TEST_F(EntryFormControlsTest, GridFitsColumnsToItsWidthAndTakesExactlyItsRowsHeight) {
    QWidget form;
    auto* column = new QVBoxLayout(&form);
    // Without margins the grid is as wide as the form, so the widths below are the grid's own.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* grid = new CategorySelectGrid(categorySelectCells(sampleCategories(), "food", {}, [] {}));
    column->addWidget(grid);
    // Takes up the spare height; the grid's height can then be compared with exactly what its rows
    // need.
    column->addStretch();
    struct Case { int width; int columns; };
    // 359 wide gives 3 columns of 113 and 3 rows, 168 high. 480 gives 4 of 112.5 and 2 rows, 108
    // high, and 1000 gives 8 of 116.25 in a single row, 51 high.
    for (const Case c : {Case{359, 3}, Case{480, 4}, Case{1000, 8}}) {
        form.resize(c.width, 600);
        form.show();
        QApplication::processEvents();
        ASSERT_EQ(grid->width(), c.width);
        EXPECT_EQ(grid->columnCount(), c.columns) << c.width;
        // 7 cells (six categories and the add cell), 10 apart, 2.3 : 1.
        const double cellWidth = (c.width - 10.0 * (c.columns - 1)) / c.columns;
        // Integer division rounded up: 7 cells in 4 columns give (7 + 3) / 4 = 2 rows.
        const int rows = (7 + c.columns - 1) / c.columns;
        const int expectedHeight = static_cast<int>(std::ceil(rows * cellWidth / 2.3 + 10 * (rows - 1)));
        EXPECT_EQ(grid->heightForWidth(c.width), expectedHeight);
        EXPECT_EQ(grid->height(), expectedHeight) << "the form gives the grid exactly its rows";
        auto* first = grid->findChild<QWidget*>("category_cell_food");
        auto* second = grid->findChild<QWidget*>("category_cell_cafe");
        EXPECT_NEAR(first->width(), cellWidth, 1);
        EXPECT_NEAR(first->height(), cellWidth / 2.3, 1);
        // QRect::right() is the last column inside the cell, x + width - 1, hence the extra 1 to
        // get the gap.
        EXPECT_NEAR(second->x() - first->geometry().right() - 1, 10, 1);
    }
    // Cells wrap to the next row after the last column, 10 below.
    form.resize(480, 600);
    QApplication::processEvents();
    // At 480 wide there are 4 columns, so the fifth category opens the second row.
    auto* fifth = grid->findChild<QWidget*>("category_cell_old");
    EXPECT_EQ(fifth->x(), 0);
    EXPECT_NEAR(fifth->y(), grid->findChild<QWidget*>("category_cell_food")->height() + 10, 1);
    // Larger text makes the cells taller, not narrower.
    const int before = grid->heightForWidth(480);
    grid->setTextScaleFactor(1.5);
    // 112.5 is the cell width at 480, (480 - 30) / 4. The scale only enters the height, which
    // grows from about 48.9 to 73.4.
    EXPECT_NEAR(grid->cellSize(480).height(), 112.5 * 1.5 / 2.3, 0.01);
    EXPECT_GT(grid->heightForWidth(480), before);
}

TEST_F(EntryFormControlsTest, CellsShowSelectionAndReportTaps) {
    std::vector<QString> tapped;
    int adds = 0;
    CategorySelectGrid grid(categorySelectCells(sampleCategories(), "cafe",
                                                [&](const Category& c) { tapped.push_back(c.id); }, [&] { ++adds; }));
    grid.resize(480, grid.heightForWidth(480));
    grid.show();
    QApplication::processEvents();

    auto* cafe = grid.findChild<CategorySelectButton*>("category_cell_cafe");
    auto* food = grid.findChild<CategorySelectButton*>("category_cell_food");
    ASSERT_TRUE(cafe && food);
    EXPECT_TRUE(cafe->isSelected());
    EXPECT_FALSE(food->isSelected());
    EXPECT_EQ(cafe->fillColour(), AppColors::primary);
    EXPECT_EQ(cafe->labelColour(), QColor(Qt::white));
    EXPECT_EQ(food->fillColour(), AppColors::light().divider);
    EXPECT_EQ(food->labelColour(), AppColors::light().textPrimary);
    EXPECT_EQ(food->text(), QStringLiteral("Food"));

    // What is painted: the fills at the left edge of each cell.
    const QImage selected = cafe->grab().toImage();
    const QImage unselected = food->grab().toImage();
    // Three pixels in at half height is on the fill, clear of icon and label.
    EXPECT_EQ(selected.pixelColor(3, selected.height() / 2), AppColors::primary);
    EXPECT_EQ(unselected.pixelColor(3, unselected.height() / 2), AppColors::light().divider);

    // The icon names of the rows are kept as given; drawing resolves them.
    EXPECT_EQ(grid.findChild<CategorySelectButton*>("category_cell_old")->iconName(), QStringLiteral("🍕"));
    // An empty selected id, no tap callback and no add callback.
    const QList<QWidget*> bare = categorySelectCells({category("bare", "Bare", QString())}, {}, {});
    ASSERT_EQ(bare.size(), 1) << "no add cell without onAdd";
    EXPECT_FALSE(static_cast<CategorySelectButton*>(bare.front())->iconName()) << "no icon, no glyph";
    // These cells were never handed to a grid, so the test deletes them itself.
    qDeleteAll(bare);

    QTest::mouseClick(food, Qt::LeftButton);
    EXPECT_EQ(tapped, std::vector<QString>{"food"});
    EXPECT_FALSE(food->isSelected()) << "the caller decides what is selected";

    auto* add = grid.findChild<CategoryAddSelectButton*>("category_add_cell");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), QStringLiteral("Add"));
    EXPECT_EQ(add->labelColour(), AppColors::primary);
    // rgb() leaves the alpha out, so this compares the hue alone; the alpha is checked next.
    EXPECT_EQ(add->fillColour().rgb(), AppColors::primary.rgb());
    EXPECT_LT(add->fillColour().alpha(), 64) << "a light tint only";
    // The add cell has to work from the keyboard too, not just by mouse.
    QTest::keyClick(add, Qt::Key_Space);
    EXPECT_EQ(adds, 1);
    // The add cell comes after the categories.
    EXPECT_EQ(grid.cells().last(), add);
}

TEST_F(EntryFormControlsTest, LongNamesStayOnOneLineWithAnEllipsis) {
    CategorySelectButton cell(QStringLiteral("A category with a really long name"), QStringLiteral("home"), false, {});
    // The cell is never shown: the shortened label has to follow from its size alone. At 110 the
    // name doesn't fit, at 600 it does.
    cell.resize(110, 48);
    EXPECT_TRUE(cell.shownLabel().endsWith(QChar(0x2026))) << cell.shownLabel().toStdString();
    EXPECT_EQ(cell.toolTip(), cell.text());
    cell.resize(600, 48);
    EXPECT_EQ(cell.shownLabel(), cell.text());
}

TEST_F(EntryFormControlsTest, LabeledFieldPutsTheMutedLabelAboveItsField) {
    auto* edit = new QLineEdit;
    DesktopLabeledField field(QStringLiteral("Store"), edit);
    field.resize(300, 100);
    field.show();
    QApplication::processEvents();
    auto* label = field.findChild<QLabel*>("desktop_labeled_field_label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("Store"));
    // Plain text, so that a label with markup characters appears as written.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->x(), 0) << "aligned to the start";
    EXPECT_LT(label->geometry().bottom(), edit->y());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), AppColors::light().labelMuted);

    AppTheme::apply(*qApp, true);
    // Lets the change of theme reach the label before its palette is read.
    QApplication::processEvents();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), AppColors::dark().labelMuted) << "follows the theme";
}

TEST_F(EntryFormControlsTest, FieldButtonLooksLikeAFieldAndReportsClicks) {
    int taps = 0;
    DesktopFieldButton button(QStringLiteral("calendar_today"), QStringLiteral("Today"), [&] { ++taps; });
    button.resize(200, DesktopFieldButton::kHeight);
    button.show();
    QApplication::processEvents();
    EXPECT_EQ(button.text(), QStringLiteral("Today"));
    button.setFocus();
    EXPECT_EQ(button.outlineColour(), AppColors::primary) << "a focused field has the teal border";
    button.clearFocus();
    EXPECT_EQ(button.outlineColour(), AppColors::light().divider);
    // Grabbed after the focus is gone, as the outline would be in the primary colour otherwise.
    // Row 0 at mid-width lies on the outline, row 3 already on the fill.
    const QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 0), AppColors::light().divider) << "outlined in divider";
    EXPECT_EQ(image.pixelColor(100, 3), AppColors::light().surface);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    button.setLabel(QStringLiteral("2024-03-10"));
    EXPECT_EQ(button.text(), QStringLiteral("2024-03-10"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("2024-03-10"));
}

TEST_F(EntryFormControlsTest, SegmentedStyleTintsOnlyTheSelectedSegment) {
    const SegmentedButtonStyle style = entryTypeSegmentedStyle(QApplication::palette());
    EXPECT_EQ(style.selectedForeground, AppColors::primary);
    EXPECT_EQ(style.selectedBackground.rgb(), AppColors::primary.rgb());
    // Neither clear nor solid: the tint has to let the background through.
    EXPECT_GT(style.selectedBackground.alpha(), 0);
    EXPECT_LT(style.selectedBackground.alpha(), 255);
    EXPECT_EQ(style.unselectedBackground.alpha(), 0);

    QWidget bar;
    // The style sheet is set on the parent and reaches both buttons from there.
    bar.setStyleSheet(style.styleSheet());
    auto* row = new QHBoxLayout(&bar);
    auto* expense = new QPushButton(QStringLiteral("Expense"));
    auto* income = new QPushButton(QStringLiteral("Income"));
    for (QPushButton* b : {expense, income}) {
        b->setCheckable(true);
        row->addWidget(b);
    }
    expense->setChecked(true);
    bar.resize(300, 60);
    bar.show();
    QApplication::processEvents();
    const QImage image = bar.grab().toImage();
    // Four pixels below the top edge at mid-width is inside the segment but above its text.
    const QColor tinted = image.pixelColor(expense->geometry().center().x(), expense->y() + 4);
    const QColor clear = image.pixelColor(income->geometry().center().x(), income->y() + 4);
    EXPECT_EQ(clear, AppColors::light().background) << "the unselected segment shows what lies behind";
    EXPECT_NE(tinted, clear);
    // The tint is blended with the background, so its exact colour isn't fixed; only a clear lead
    // of green over red is asked for.
    EXPECT_GT(tinted.green(), tinted.red() + 10) << "teal tint";
}

class DigitGroupingFieldTest : public ::testing::Test {
protected:
    // The binding is installed once the field is shown and has the focus, which the simulated
    // typing goes to.
    void SetUp() override {
        field.resize(200, 40);
        field.show();
        field.setFocus();
        ThousandsSeparatorFieldBinding::install(&field);
    }
    // Sends one input method event with the text still in composition and, unless `commit` is
    // null, text to insert for good. An event with neither ends the composition.
    void compose(const QString& preedit, const QString& commit = {}) {
        QInputMethodEvent event(preedit, {});
        if (!commit.isNull()) event.setCommitString(commit);
        QApplication::sendEvent(&field, &event);
    }
    QLineEdit field;
};

TEST_F(DigitGroupingFieldTest, GroupsAsTheUserTypesAndPastes) {
    QTest::keyClicks(&field, QStringLiteral("1234"));
    EXPECT_EQ(field.text(), QStringLiteral("1,234"));
    EXPECT_EQ(field.cursorPosition(), 5);

    struct Case { const char* pasted; const char* shown; };
    // Letters are dropped from a paste, and one without digits leaves the field empty. Twenty
    // nines exceed what 64 bits can hold, and the field then shows 0.
    for (const Case c : {Case{"12a34b", "1,234"}, Case{"abc", ""}, Case{"99999999999999999999", "0"}}) {
        field.clear();
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        field.paste();
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shown)) << c.pasted;
        EXPECT_EQ(field.cursorPosition(), field.text().size());
    }

    // Deleting the last digit leaves "1,00", which is grouped anew from its digits to "100".
    field.setText(QStringLiteral("1,000"));
    field.end(false);
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("100"));
}

TEST_F(DigitGroupingFieldTest, LeavesProgramTextAndAlreadyGroupedEditsAlone) {
    field.setText(QStringLiteral("1234"));
    EXPECT_EQ(field.text(), QStringLiteral("1234")) << "only the user's edits are formatted";

    field.setText(QStringLiteral("1,234"));
    // Puts the caret behind the 1, so the typed 5 lands before the comma.
    field.setCursorPosition(1);
    QTest::keyClick(&field, Qt::Key_5);  // 15,234 is already grouped
    EXPECT_EQ(field.text(), QStringLiteral("15,234"));
    EXPECT_EQ(field.cursorPosition(), 2) << "the caret stays after the typed digit";
}

TEST_F(DigitGroupingFieldTest, InputMethodCompositionIsFormattedOnceCommitted) {
    // A Japanese input method: full-width digits in composition, then committed.
    compose(QStringLiteral("１２３４"));
    // Text in composition is displayed in the field but isn't part of text() yet.
    EXPECT_EQ(field.text(), QString());
    compose(QString(), QStringLiteral("１２３４"));
    // The full-width digits come out as ASCII ones.
    EXPECT_EQ(field.text(), QStringLiteral("1,234"));
    EXPECT_EQ(field.cursorPosition(), 5);

    // Korean: digits committed while a syllable is still being composed
    // are left until the composition ends.
    field.clear();
    // One event does both: it inserts the digits and leaves ㄱ in composition, so grouping has to
    // wait.
    compose(QStringLiteral("ㄱ"), QStringLiteral("12345"));
    EXPECT_EQ(field.text(), QStringLiteral("12345"));
    compose(QStringLiteral("가"));
    EXPECT_EQ(field.text(), QStringLiteral("12345"));
    // The committed syllable ends the composition; it isn't a digit, so it is dropped and the
    // digits before it are grouped.
    compose(QString(), QStringLiteral("가"));
    EXPECT_EQ(field.text(), QStringLiteral("12,345"));

    // A composition given up without a commit still formats what came before.
    field.clear();
    compose(QStringLiteral("ㄴ"), QStringLiteral("9876"));
    // Nothing is inserted, so the text itself doesn't change and the end of the composition is the
    // only cue to format. Pending events are run before the check, which leaves room for
    // formatting done later in the event loop.
    compose(QString());
    QApplication::processEvents();
    EXPECT_EQ(field.text(), QStringLiteral("9,876"));
}

}  // namespace
}  // namespace quillet
