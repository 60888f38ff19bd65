/*
 * Checks how a receipt photo is turned into a shareable picture with a band of expense details at
 * the bottom. The tests follow the steps in order: the output size, the layout of texts, brand and
 * icon as plain rectangles, then the full render from JPEG bytes to PNG bytes. A last test covers
 * where the overlay texts come from. Layout numbers are compared with formulas based on one unit
 * derived from the picture size.
 */
#include "features/expense_image/domain/expense_image_share_renderer.h"

#include "core/currency/currency_config.h"
#include "core/currency/currency_formatter.h"
#include "models/expense.h"
#include "support/log_capture.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

namespace quillet {
namespace {

// Makes photo bytes in memory, so no picture files are needed. The painter is ended before saving,
// since an image should not be read out while a painter is still active on it.
QByteArray jpegOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(0xE0, 0xD8, 0xC0));
    gradient.setColorAt(1, QColor(0x60, 0x70, 0x80));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The memo is long enough to overflow two lines, which the ellipsis check in the layout test
// relies on.
ExpenseShareOverlayInfo fullInfo() {
    ExpenseShareOverlayInfo info;
    info.amountText = QStringLiteral("45,000원");
    info.storeText = QStringLiteral("스타벅스 강남점");
    info.dateTimeText = QStringLiteral("2025.04.10 (목) 09:30");
    info.memoText = QStringLiteral("팀 회의 커피와 디저트, 다음 주 발표 준비를 하면서 마신 것들 그리고 아주 긴 메모가 계속 이어집니다 "
                                   "두 줄을 넘도록 더 길게 더 길게 써 봅니다 계속 계속 계속");
    info.brandLabel = QStringLiteral("Quillet");
    return info;
}

// Both sides shrink by the same factor: 3000 x 2000 becomes 2048 x 1365.33, rounded to 1365. A
// side of exactly 2048 is left alone, and a small photo is never enlarged.
TEST(ExpenseImageShareRendererTest, OutputSizesKeepTheLongerSideAtMost2048) {
    const std::pair<QSize, QSize> cases[] = {
        {{4000, 3000}, {2048, 1536}}, {{3000, 2000}, {2048, 1365}}, {{2048, 1000}, {2048, 1000}},
        {{1000, 2048}, {1000, 2048}}, {{1500, 4000}, {768, 2048}},  {{640, 480}, {640, 480}},
    };
    for (const auto& [photo, output] : cases) EXPECT_EQ(ExpenseImageShareRenderer::outputSize(photo), output);
}

TEST(ExpenseImageShareRendererTest, TheBandHoldsTwoOrFourTextsAndTheBrandStandsRight) {
    const QSizeF size(2048, 1536);
    // Without store and memo just the amount and the date are left, the two texts counted below.
    ExpenseShareOverlayInfo bare = fullInfo();
    bare.storeText.reset();
    bare.memoText.reset();
    const ExpenseShareOverlayLayout two = ExpenseImageShareRenderer::layoutOverlay(size, bare, true);
    ASSERT_EQ(two.texts.size(), 2);
    // The unit is the width, capped by the height: 1.15 * 1536 is 1766.4, less than 2048, so U is
    // 1766.4 here. The margin of 0.05 U is then 88.32 and the block ends 70.66 above the bottom
    // edge.
    const qreal U = std::min(2048.0, 1.15 * 1536);
    // T covers two texts and one gap; the block ends 0.8 P above the bottom.
    EXPECT_NEAR(two.blockHeight, two.texts[0].rect.height() + two.texts[1].rect.height() + 0.016 * U, 0.01);
    EXPECT_NEAR(two.blockTop + two.blockHeight, 1536 - 0.8 * 0.05 * U, 0.01);
    EXPECT_NEAR(two.accentBar.left(), 0.05 * U, 0.01);

    const ExpenseShareOverlayLayout four = ExpenseImageShareRenderer::layoutOverlay(size, fullInfo(), true);
    ASSERT_EQ(four.texts.size(), 4);
    EXPECT_EQ(four.texts[0].text, "45,000원");
    // The last text is the memo, cut to fit and marked with an ellipsis.
    EXPECT_TRUE(four.texts[3].text.endsWith(QStringLiteral("…"))) << four.texts[3].text.toStdString();
    EXPECT_EQ(four.texts[3].text.count(QLatin1Char('\n')), 1);  // two lines
    ASSERT_TRUE(four.icon);
    // The brand is placed from the right: it ends one margin before the edge, at 1959.68, and the
    // icon ends 0.012 U, about 21.2, to the left of the label.
    EXPECT_NEAR(four.brand.rect.right(), 2048 - 0.05 * U, 0.01);
    EXPECT_NEAR(four.icon->right(), four.brand.rect.left() - 0.012 * U, 0.01);

    // Without an icon the label still stands at the right, and the texts get the icon's room.
    const ExpenseShareOverlayLayout plain = ExpenseImageShareRenderer::layoutOverlay(size, fullInfo(), false);
    EXPECT_FALSE(plain.icon);
    EXPECT_NEAR(plain.brand.rect.right(), 2048 - 0.05 * U, 0.01);
    // The icon is 0.034 U wide and its gap 0.012 U, so without it each text line gains 0.046 U,
    // about 81.25.
    EXPECT_NEAR(plain.texts[0].rect.width() - four.texts[0].rect.width(), 0.012 * U + 0.034 * U, 0.01);
}

TEST(ExpenseImageShareRendererTest, RendersAReducedPngAndRefusesAnUnreadablePhoto) {
    const auto result = ExpenseImageShareRenderer::render(jpegOf(3000, 2000), fullInfo());
    ASSERT_TRUE(result.isSuccess()) << result.message().toStdString();
    EXPECT_TRUE(result.value().isPng);
    QImage image;
    ASSERT_TRUE(image.loadFromData(result.value().bytes, "PNG"));
    // The photo's 3:2 shape is kept under the 2048 limit, the same result as in the size test.
    EXPECT_EQ(image.size(), QSize(2048, 1365));
    // The band darkens the bottom; the top keeps the photo.
    EXPECT_LT(qGray(image.pixel(1000, 1360)), qGray(image.pixel(1000, 10)));
    // Leaves the rendered picture on disk under the working directory after the test. The checks
    // here do not read it back.
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots/expense_share"));
    ASSERT_TRUE(QDir().mkpath(folder));
    image.save(folder + QStringLiteral("/share_band.png"));

    const auto broken = ExpenseImageShareRenderer::render(QByteArray("not a photo"), fullInfo());
    // Bad input comes back as a failure with a message and not as an empty picture, so callers
    // have to look at the result before taking its value.
    ASSERT_TRUE(broken.isFailure());
    EXPECT_TRUE(broken.message().startsWith("The photo could not be read")) << broken.message().toStdString();
    // A truncated JPEG: its size reads, its pixels do not all come.
    QByteArray cut = jpegOf(800, 600);
    cut.truncate(200);
    EXPECT_TRUE(ExpenseImageShareRenderer::render(cut, fullInfo()).isFailure());
}

TEST(ExpenseImageShareRendererTest, OverlayTextsComeFromTheExpense) {
    Expense expense;
    // Won is shown without decimals and a half rounds up, so 4500.5 reads 4,501.
    expense.amount = 4500.5;
    // A store of blanks counts as no store, so the overlay gets no empty line. The memo is trimmed
    // but kept.
    expense.store = QStringLiteral("  ");
    expense.memo = QStringLiteral(" lunch ");
    expense.date = QDateTime(QDate(2025, 4, 10), QTime(9, 5)).toMSecsSinceEpoch();
    const CurrencyFormatter formatter(CurrencyConfig::fromCode("KRW"));
    const ExpenseShareOverlayInfo info =
        ExpenseShareOverlayInfo::fromExpense(expense, QStringLiteral("Quillet"), formatter, QStringLiteral("ko_KR"));
    EXPECT_EQ(info.amountText, "4,501원");
    EXPECT_FALSE(info.storeText);
    EXPECT_EQ(info.memoText, "lunch");
    EXPECT_EQ(info.dateTimeText, "2025.04.10 (목) 09:05");
}

}  // namespace
}  // namespace quillet
