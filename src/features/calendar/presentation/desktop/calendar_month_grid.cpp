/*
 * Draws a month as seven columns of day cells under a row of weekday heads, turns clicks on a cell
 * into a date, and draws the legend for the marks. The owner supplies the finished cells and the
 * number of blank slots before day 1; nothing is computed here about spending or budgets.
 * Painting, hover and clicks all find a day through the same rectangle calculation, so what is
 * drawn and what reacts stay in step. Only the view state for cells reacts to the mouse; the
 * loading and failed states keep just the weekday heads.
 */
#include "features/calendar/presentation/desktop/calendar_month_grid.h"

#include "core/currency/currency_formatter.h"
#include "features/calendar/presentation/calendar_tab_texts.h"
#include "theme/app_colors.h"
#include "widgets/progress_spinner.h"
#include "widgets/row_painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quillet {

namespace {

constexpr int kWeekdayRowHeight = 28;
constexpr qreal kCellAspect = 1.1;  // width to height
constexpr int kDotSize = 6;

using row_painting::withAlpha;

QFont pixelFont(const QFont& base, int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The text on one line in the area, its font shrunk until it fits.
void drawShrunk(QPainter& painter, const QRect& area, const QString& text, int pixelSize) {
    QFont font = painter.font();
    // Goes down one pixel at a time, so 11 tries 11, 10, 9, 8 and 7. At 7 it stops even if the
    // text is still too wide.
    for (int size = pixelSize; size >= 7; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= area.width()) break;
    }
    painter.setFont(font);
    painter.drawText(area, Qt::AlignCenter, text);
}

}  // namespace

CalendarMonthGrid::CalendarMonthGrid(QWidget* parent) : QWidget(parent), _spinner(new ProgressSpinner(32, this)) {
    setObjectName(QStringLiteral("calendar_grid"));
    setMouseTracking(true);
    // Room for six rows, the most a month can need: at least 308 by 28 + 240 = 268 pixels.
    setMinimumSize(7 * 44, kWeekdayRowHeight + 6 * 40);
    // As tall as the cells need: the legend follows the last row.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    _spinner->setObjectName(QStringLiteral("calendar_grid_loading"));
}

void CalendarMonthGrid::setFormatter(std::shared_ptr<const CurrencyFormatter> formatter) {
    _formatter = std::move(formatter);
    update();
}

// The cells must be the days 1, 2, 3 and so on without gaps, since cellRect works out the slot
// from the day number and the length of the list. The spinner is visible in the loading state
// only.
void CalendarMonthGrid::setContent(View view, int leadingBlanks, QList<CalendarCell> cells) {
    _view = view;
    _blanks = leadingBlanks;
    _cells = std::move(cells);
    _spinner->setVisible(view == View::loading);
    update();
}

// Counts at least five rows, so a February that fits in four does not make the grid shorter. For a
// width of 700 and five rows a cell is 100 wide and int(100 / 1.1) = 90 high, which gives 28 + 450
// = 478.
int CalendarMonthGrid::heightForWidth(int width) const {
    return kWeekdayRowHeight + std::max(5, rowCount()) * int(width / 7 / kCellAspect);
}

// Adding 6 rounds the division up: 3 blanks and 31 days give 40 / 7 = 5 rows, 6 blanks and 31 days
// give 43 / 7 = 6.
int CalendarMonthGrid::rowCount() const { return (_blanks + int(_cells.size()) + 6) / 7; }

QRect CalendarMonthGrid::gridArea() const { return rect().adjusted(0, kWeekdayRowHeight, 0, 0); }

// Starts from a seventh of the width, limits the height to what the rows leave, then narrows the
// cell to keep its shape. In an area of 700 by 300 with five rows the height is min(90, 60) = 60
// and the width min(100, 66) = 66. At least one row is assumed, so an empty grid does not divide
// by zero.
QSize CalendarMonthGrid::cellSize() const {
    const QRect area = gridArea();
    const int rows = std::max(1, rowCount());
    const int width = area.width() / 7;
    const int height = std::min(int(width / kCellAspect), area.height() / rows);
    return {std::min(width, int(height * kCellAspect)), height};
}

// Slots count from 0, row by row, blanks included. Cells narrower than a seventh leave space at
// the sides, which is split evenly: 700 - 7 * 66 = 238, so the first column starts at 119.
QRect CalendarMonthGrid::slotRect(int index) const {
    const QSize size = cellSize();
    const QRect area = gridArea();
    const int left = area.left() + (area.width() - 7 * size.width()) / 2;
    return {left + (index % 7) * size.width(), area.top() + (index / 7) * size.height(), size.width(), size.height()};
}

// With 3 blanks, day 1 is slot 3 and day 5 is slot 7, the start of the second row. A day outside
// the list gives an empty rectangle, which contains no point and so never matches the mouse.
QRect CalendarMonthGrid::cellRect(int dayNumber) const {
    if (dayNumber < 1 || dayNumber > _cells.size()) return {};
    return slotRect(_blanks + dayNumber - 1);
}

void CalendarMonthGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The spinner is in no layout, so it has to be centred by hand at each change of size.
    _spinner->move((width() - _spinner->width()) / 2, gridArea().top() + (gridArea().height() - _spinner->height()) / 2);
}

void CalendarMonthGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);

    const QSize size = cellSize();
    // The same centring as in slotRect; the two must change together or the heads no longer stand
    // above their columns.
    const int left = (width() - 7 * size.width()) / 2;
    painter.setFont(pixelFont(font(), 12, QFont::Medium));
    for (int column = 0; column < 7; ++column) {
        const QColor colour = column == 0 ? AppColors::danger : column == 6 ? AppColors::primary : colours.textSecondary;
        painter.setPen(colour);
        painter.drawText(QRect(left + column * size.width(), 0, size.width(), kWeekdayRowHeight), Qt::AlignCenter,
                         calendar_text::weekdayLabels().at(column));
    }

    if (_view == View::failed) {
        painter.setPen(colours.textSecondary);
        painter.setFont(pixelFont(font(), 14));
        painter.drawText(gridArea(), Qt::AlignCenter, calendar_text::loadFailed.current());
        return;
    }
    // The spinner is a child widget and paints itself, so the area is left blank for it.
    if (_view == View::loading) return;
    for (const CalendarCell& cell : _cells) paintCell(painter, cellRect(cell.dayNumber), cell);
}

// Stacks up to three lines in a cell: the day number, then the star or amount, then the budget dot
// with the income. Each line is placed from the bottom of the one above it.
void CalendarMonthGrid::paintCell(QPainter& painter, const QRect& slot, const CalendarCell& cell) const {
    const AppColors& colours = AppColors::of(this);
    const QRectF box = QRectF(slot).adjusted(2, 2, -2, -2);
    // Selection wins over today: a selected today gets the stronger fill and the 2 pixel border,
    // not both styles.
    if (cell.isSelected || cell.isToday) {
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        painter.fillPath(path, withAlpha(AppColors::primary, cell.isSelected ? 0.15 : 0.06));
        const qreal border = cell.isSelected ? 2 : 1;
        // All cells share one painter, and a dot painted in an earlier cell leaves its brush set;
        // without this the border would be filled with the dot's colour.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(cell.isSelected ? AppColors::primary : withAlpha(AppColors::primary, 0.3), border));
        // A pen is drawn centred on its path, so the box is pulled in by half the border to keep
        // the stroke inside.
        painter.drawRoundedRect(box.adjusted(border / 2, border / 2, -border / 2, -border / 2), 8, 8);
    }

    // A quarter of the box, but no less than 12 pixels: a slot 90 high has a box of 86 and lines
    // of 21.
    const int lineHeight = std::max(12, int(box.height() / 4));
    const QRect numberArea(int(box.left()), int(box.top()) + 4, int(box.width()), lineHeight + 2);
    painter.setFont(pixelFont(font(), 13, cell.isToday || cell.isSelected ? QFont::Bold : QFont::Normal));
    painter.setPen(cell.isFuture ? withAlpha(colours.textSecondary, 0.4) : colours.textPrimary);
    painter.drawText(numberArea, Qt::AlignCenter, QString::number(cell.dayNumber));

    const QRect markArea(int(box.left()) + 3, numberArea.bottom() + 2, int(box.width()) - 6, lineHeight);
    if (cell.mark == CalendarCell::Mark::star) {
        painter.setFont(pixelFont(font(), 11));
        painter.setPen(colours.textPrimary);
        painter.drawText(markArea, Qt::AlignCenter, calendar_text::star);
    } else if (cell.mark == CalendarCell::Mark::amount && _formatter) {
        painter.setFont(pixelFont(font(), 11, QFont::Medium));
        painter.setPen(cell.amountOverBudget ? AppColors::danger : colours.textSecondary);
        drawShrunk(painter, markArea, _formatter->format(cell.amount), 11);
    }

    const bool hasDot = cell.dot != CalendarCell::Dot::none;
    const QString incomeText = cell.income > 0 && _formatter ? QStringLiteral("+") + _formatter->format(cell.income) : QString();
    if (!hasDot && incomeText.isEmpty()) return;
    const QRect markerRow(int(box.left()) + 3, markArea.bottom() + 2, int(box.width()) - 6, lineHeight);
    const QFont incomeFont = pixelFont(font(), 10, QFont::Medium);
    const int gap = hasDot && !incomeText.isEmpty() ? 4 : 0;
    // The text gets at most what the dot and gap leave of the row; when it is cut down to that,
    // drawShrunk picks a smaller font to fit.
    const int textWidth = incomeText.isEmpty() ? 0 : std::min(QFontMetrics(incomeFont).horizontalAdvance(incomeText),
                                                               markerRow.width() - (hasDot ? kDotSize + gap : 0));
    // Dot, gap and text are centred as one block: 6 + 4 + 30 = 40 in a row of 90 starts 25 pixels
    // in. With only one of them the gap is 0.
    const int rowWidth = (hasDot ? kDotSize : 0) + gap + textWidth;
    int x = markerRow.left() + (markerRow.width() - rowWidth) / 2;
    if (hasDot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(cell.dot == CalendarCell::Dot::overBudget ? AppColors::danger : AppColors::success);
        painter.drawEllipse(QRectF(x, markerRow.center().y() - kDotSize / 2.0, kDotSize, kDotSize));
        x += kDotSize + gap;
    }
    if (!incomeText.isEmpty()) {
        // The dot was painted with no pen, so the pen has to be set again or the text would not
        // show.
        painter.setPen(AppColors::primary);
        painter.setFont(incomeFont);
        drawShrunk(painter, QRect(x, markerRow.top(), textWidth, markerRow.height()), incomeText, 10);
    }
}

// Mouse tracking, switched on in the constructor, brings these events without a pressed button.
// Blank slots, the weekday heads and the side margins keep the arrow.
void CalendarMonthGrid::mouseMoveEvent(QMouseEvent* event) {
    bool overDay = false;
    if (_view == View::cells) {
        for (const CalendarCell& cell : _cells) overDay = overDay || cellRect(cell.dayNumber).contains(event->position().toPoint());
    }
    setCursor(overDay ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The point of release decides the day. Future days and the day already selected are reported as
// well, so the receiver has to decide what to do with them.
void CalendarMonthGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || _view != View::cells) return;
    for (const CalendarCell& cell : _cells) {
        if (cellRect(cell.dayNumber).contains(event->position().toPoint())) {
            Q_EMIT daySelected(cell.date);
            // Leaving at once matters: a receiver may call setContent during the signal and
            // replace the list this loop runs over.
            return;
        }
    }
}

CalendarLegend::CalendarLegend(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendar_legend"));
    setFixedHeight(28);
}

void CalendarLegend::setShowsBudget(bool showsBudget) {
    // Skips the repaint when nothing changes, so it can be called on every refresh.
    if (_showsBudget == showsBudget) return;
    _showsBudget = showsBudget;
    update();
}

void CalendarLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColors& colours = AppColors::of(this);
    painter.setFont(pixelFont(font(), 12));
    const QFontMetrics metrics(painter.font());
    struct Item {
        std::optional<QColor> dot;
        QString label;
    };
    QList<Item> items;
    // The two dots only mean something with a budget; the star is explained in either case.
    if (_showsBudget)
        items << Item{AppColors::success, calendar_text::withinBudget.current()}
              << Item{AppColors::danger, calendar_text::overBudget.current()};
    items << Item{std::nullopt, calendar_text::star + QStringLiteral(" ") + calendar_text::noSpend.current()};
    int total = 0;
    for (const Item& item : items) total += (item.dot ? kDotSize + 4 : 0) + metrics.horizontalAdvance(item.label) + 16;
    // Centres the items by their total width, each with 16 pixels behind it. Labels of 40, 24 and
    // 60 give 66 + 50 + 76 = 192, so in a width of 400 the first starts at 104. If they do not
    // fit, they start at 0 and run off to the right.
    int x = std::max(0, (width() - total) / 2);
    const int middle = height() / 2;
    for (const Item& item : items) {
        if (item.dot) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*item.dot);
            painter.drawEllipse(QRectF(x, middle - kDotSize / 2.0, kDotSize, kDotSize));
            x += kDotSize + 4;
        }
        painter.setPen(colours.textSecondary);
        const int labelWidth = metrics.horizontalAdvance(item.label);
        // The 2 spare pixels keep the end of a label from being clipped at its measured width; the
        // step to the next item leaves them out.
        painter.drawText(QRect(x, 0, labelWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, item.label);
        x += labelWidth + 16;
    }
}

}  // namespace quillet
