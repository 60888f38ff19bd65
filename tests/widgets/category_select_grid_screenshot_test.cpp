/*
 * Draws the category grid with the English default expense categories, saves one PNG for each
 * theme and checks a few pixels of it. The categories are built once, and then each round applies
 * a theme, lays out a new form, grabs it and compares the fills of a selected cell, an unselected
 * cell and the margin with the theme's colours.
 */
#include "data/default_categories.h"
#include "models/category.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/category_select_button.h"
#include "widgets/category_select_grid.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Renders the category grid of an entry form in both themes, so that a
// person can look at it under the build folder.
TEST(CategorySelectGridScreenshotTest, RendersTheGridInLightAndDark) {
    // Relative to the working directory of the test run; files of an earlier run are overwritten.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/category_grid"));
    ASSERT_TRUE(QDir().mkpath(folder));
    std::vector<Category> categories;
    for (const DefaultCategory& seed : DefaultCategories::expenseCategories(QStringLiteral("en"))) {
        Category c;
        c.id = seed.id;
        c.name = seed.name;
        // The `emoji` field carries the icon name here.
        c.emoji = seed.iconName;
        categories.push_back(c);
    }
    ASSERT_FALSE(categories.empty());
    const QString selectedId = categories.front().id;
    for (const bool dark : {false, true}) {
        AppTheme::apply(*qApp, dark);
        QWidget form;
        form.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&form);
        column->setContentsMargins(16, 16, 16, 16);
        // The empty lambda is there to get the add cell, which is left out when no callback is
        // given.
        auto* grid = new CategorySelectGrid(categorySelectCells(categories, selectedId, {}, [] {}));
        column->addWidget(grid);
        // The 32 are the two margins of 16, so the grid itself gets 480 and its height is asked
        // for at that same width.
        form.resize(480 + 32, grid->heightForWidth(480) + 32);
        form.show();
        // Lets the layout run first; the column count and the grab depend on the final sizes.
        QApplication::processEvents();
        ASSERT_EQ(grid->columnCount(), 4);

        const QImage image = form.grab().toImage();
        const QString file = QStringLiteral("%1/category_grid_%2.png").arg(folder, dark ? "dark" : "light");
        ASSERT_TRUE(image.save(file)) << file.toStdString();

        const AppColors& colours = dark ? AppColors::dark() : AppColors::light();
        const QWidget* selected = grid->findChild<QWidget*>(QStringLiteral("category_cell_") + selectedId);
        const QWidget* other = grid->findChild<QWidget*>(QStringLiteral("category_cell_") + categories[1].id);
        // Three pixels in from the left edge at half height hits the cell's fill, away from icon
        // and label. The point is mapped to the form because the image shows the whole form, at
        // one image pixel per unit.
        const QPoint selectedEdge = selected->mapTo(&form, QPoint(3, selected->height() / 2));
        const QPoint otherEdge = other->mapTo(&form, QPoint(3, other->height() / 2));
        EXPECT_EQ(image.pixelColor(selectedEdge), AppColors::primary) << file.toStdString();
        EXPECT_EQ(image.pixelColor(otherEdge), colours.divider) << file.toStdString();
        // Lies within the margin of 16, where only the form's background shows.
        EXPECT_EQ(image.pixelColor(4, 4), colours.background) << file.toStdString();
    }
    // The theme is set on the application, which outlives this test.
    AppTheme::apply(*qApp, false);
}

}  // namespace
}  // namespace quillet
