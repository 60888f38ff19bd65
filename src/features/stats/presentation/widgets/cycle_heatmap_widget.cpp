/*
 * Shows the daily amounts of a cycle as a calendar of coloured cells, with a header for the total
 * and a colour legend. Days come from the options or a provider subscription, and both lead to
 * showDays(), which builds the model first and then updates the parts. The grid reads model,
 * options and number formats from the card, and its painting, hit test and height share the same
 * cell measures. Taps on the header or a day become search routes that leave through open(). Card
 * and grid can paint from kept images, which are redrawn when size, pixel ratio or colours no
 * longer match.
 */
#include "features/stats/presentation/widgets/cycle_heatmap_widget.h"

#include "core/currency/currency_formatter.h"
#include "core/router/navigator.h"
#include "features/expense_search/domain/search_entry_type.h"
#include "features/stats/presentation/cycle_label_helper.h"
#include "features/stats/presentation/ledger_stats_providers.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "theme/scheme_colors.h"
#include "widgets/progress_spinner.h"
#include "widgets/row_painting.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillet {

namespace {

constexpr int kHeatmapCardSide = 16;     // outer space left and right
constexpr int kHeatmapCardPadding = 16;  // inner spacing
constexpr int kHeatmapShadowRoom = 10;   // below the card, for its shadow
constexpr int kHeatmapLoadingHeight = 240;
constexpr int kHeatmapLegendCell = 12;

// The card's few fonts, kept: a font made afresh in every paint looks its
// face up again for each text it draws. A new application font starts over.
const QFont& heatmapFont(int pixelSize, QFont::Weight weight) {
    static QHash<int, QFont> fonts;
    static QString family;
    const QFont base;
    // The family stands for the application font: when it changes, the kept fonts are dropped. The
    // limit of 32 stops the cache from growing without end, since sizes and weights come from the
    // callers.
    if (base.family() != family || fonts.size() > 32) {
        fonts.clear();
        family = base.family();
    }
    // Size and weight in one number: 10 pixels at weight 600 gives 10600, and 16 at 700 gives
    // 16700. Weights stay within 1 to 1000, so two pairs do not meet in one key.
    const int key = pixelSize * 1000 + int(weight);
    auto found = fonts.find(key);
    if (found != fonts.end()) return *found;
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    // The reference points into the hash, and a later call may insert or clear. Use it at once or
    // copy it, as the paint methods do when they hold several fonts.
    return *fonts.insert(key, font);
}

QColor heatmapMutedText(const QWidget* widget) { return SchemeColors::of(widget).onSurfaceVariant; }

const QStringList& heatmapWeekdayNames() {
    static const QStringList ko{"월", "화", "수", "목", "금", "토", "일"};
    static const QStringList ja{"月", "火", "水", "木", "金", "土", "日"};
    static const QStringList en{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    switch (currentLanguage()) {
        case AppLanguage::Korean: return ko;
        case AppLanguage::Japanese: return ja;
        default: return en;
    }
}

// The card's surface with a soft shadow 2 below, as a blur of 8 reads.
void paintHeatmapCard(QPainter& painter, const QRectF& card, const QColor& surface, bool dark) {
    painter.setPen(Qt::NoPen);
    // Four faint layers, the largest first. Right beside the card all four overlap, and at the
    // outer rim just one is left, so the shadow fades outwards. The radius grows with the step to
    // keep the corners concentric. The lowest layer ends 2 + 4 = 6 below the card, inside the room
    // kept for the shadow.
    for (int step = 4; step >= 1; --step) {
        QColor shadow(0, 0, 0, dark ? 10 : 6);
        painter.setBrush(shadow);
        painter.drawRoundedRect(card.translated(0, 2).adjusted(-step, -step + 1, step, step), 16 + step, 16 + step);
    }
    // Painted last, so an opaque surface covers the layers under the card itself.
    painter.setBrush(surface);
    painter.drawRoundedRect(card, 16, 16);
}

// A day cell's rounded fill, with the border of the current day.
void paintCycleHeatmapCell(QPainter& painter, const QRectF& cell, const QColor& fill, bool isToday) {
    // The border is 2 wide and centred on its outline, so the rect goes in by 1 and the stroke
    // stays within the cell. A stamp of the cell's exact size would otherwise cut it off.
    painter.setPen(isToday ? QPen(AppColors::primary, 2) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(isToday ? cell.adjusted(1, 1, -1, -1) : cell, 6, 6);
}

}  // namespace

// ---------------------------------------------------------------- the card

CycleHeatmapWidget::CycleHeatmapWidget(ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _formatter(container, this, [this] {
          // The formatter is set up before the header and grid exist. _shown becomes body at the
          // end of showDays(), so past this check both are there and filled; before that,
          // showDays() will format the texts itself.
          if (_shown != Shown::body) return;
          _header->setTexts(titleText(), formatCycleRange(_options.cycle), totalText(), totalLabelText());
          _grid->update();
      }) {
    setObjectName(QStringLiteral("cycle_heatmap"));
    // Never more than its parts need: spare height of the page stays the page's.
    QSizePolicy cardPolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // With this flag the host's layout asks for a height to match the width, which the square
    // cells of the grid need.
    cardPolicy.setHeightForWidth(true);
    setSizePolicy(cardPolicy);
    auto* outer = new QVBoxLayout(this);
    // 32 left and right: 16 outside the card, which paintEvent() leaves free, and 16 inside it.
    // The bottom adds the shadow's 10 to the padding.
    outer->setContentsMargins(kHeatmapCardSide + kHeatmapCardPadding, kHeatmapCardPadding,
                              kHeatmapCardSide + kHeatmapCardPadding, kHeatmapCardPadding + kHeatmapShadowRoom);
    // Loading box and body in one column, one of them shown: a stacked
    // layout would make the body as tall as the 240 of the loading box.
    QWidget* host = this;
    auto* loading = new QWidget(host);
    loading->setObjectName(QStringLiteral("cycle_heatmap_loading"));
    loading->setFixedHeight(kHeatmapLoadingHeight);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new ProgressSpinner(32, loading), 0, Qt::AlignCenter);
    outer->addWidget(loading);
    _loading = loading;

    _body = new QWidget(host);
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _header = new CycleHeatmapHeader([this] { tapHeader(); }, _body);
    column->addWidget(_header);
    column->addSpacing(16);
    // The grid gets a reference to the card and asks it for the model at each use, so new days
    // need no copying into the grid.
    _grid = new CycleHeatmapGrid(*this, _body);
    column->addWidget(_grid);
    column->addSpacing(12);
    _legend = new CycleHeatmapLegend(_options.highlightOverspend, _body);
    _legend->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(_legend, 0, Qt::AlignHCenter);
    column->addStretch(1);  // spare height goes below, never between the parts
    outer->addWidget(_body);
    // Hidden until showDays() has data; otherwise the loading box and an empty body would stand
    // one below the other.
    _body->hide();
    outer->addStretch(1);

    // With days handed in there is no subscription; new ones arrive through setDailyData().
    if (_options.dailyData) {
        showDays(*_options.dailyData);
        return;
    }
    container.listen(ledgerCycleDailyTrendProvider(LedgerCycleKey{_options.cycle, _options.ledger}), this,
                     [this](const AsyncValue<QList<DailyTrendData>>& trend) {
                         // A value is tested first, so days that are present win over an error or
                         // a reload reported with them. Without a value, the two branches below
                         // leave a body that is already on screen alone: a failed or running
                         // refresh does not wipe the last known days.
                         if (trend.hasValue()) {
                             showDays(*trend);
                         } else if (trend.hasError()) {
                             if (_shown != Shown::body) setShown(Shown::nothing);
                         } else if (_shown != Shown::body) {
                             setShown(Shown::loading);
                         }
                     },
                     /*fireImmediately=*/true);
}

void CycleHeatmapWidget::setDailyData(QList<DailyTrendData> days) {
    _options.dailyData = std::move(days);
    showDays(*_options.dailyData);
}

void CycleHeatmapWidget::showDays(const QList<DailyTrendData>& days) {
    _days = days;
    // Must come before the texts and the legend, because totalText() reads _model.total and the
    // legend tests _model.average.
    _model = CycleHeatmapGridModel::of(_options.cycle, _days);
    _header->setTexts(titleText(), formatCycleRange(_options.cycle), totalText(), totalLabelText());
    // An empty day list shows the header alone.
    _grid->setVisible(!_days.isEmpty());
    // No red cell when no day can be red.
    _legend->setHighlightOverspend(_options.highlightOverspend && _model.average > 0);
    _legend->setVisible(!_days.isEmpty());
    // The new cycle data may have another number of week rows, and with it another height.
    _grid->updateGeometry();
    _grid->update();
    setShown(Shown::body);
}

void CycleHeatmapWidget::setShown(Shown shown) {
    _shown = shown;
    // Nothing to show takes no space: the host's layout skips a hidden card.
    if (shown == Shown::nothing) {
        // The loading box and body keep their own visibility here; the next call with another
        // state sets them before the card comes back.
        setVisible(false);
        return;
    }
    _loading->setVisible(shown == Shown::loading);
    _body->setVisible(shown == Shown::body);
    // Brings back a card that was hidden by the branch above. A widget that has not been shown yet
    // also counts as hidden, but without the explicit mark; showing it during construction would
    // open a parentless card as a window of its own.
    if (isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide)) setVisible(true);
    updateGeometry();
}

QString CycleHeatmapWidget::titleText() const {
    return _options.title.value_or(tr3(QStringLiteral("주기별 일별 지출"), QStringLiteral("サイクル別日別支出"),
                                       QStringLiteral("Daily Spending Heatmap")));
}

QString CycleHeatmapWidget::totalLabelText() const {
    return _options.totalLabel.value_or(
        tr3(QStringLiteral("주기 총 지출"), QStringLiteral("サイクル合計"), QStringLiteral("Cycle Total")));
}

QString CycleHeatmapWidget::totalText() const { return formatAmount(_model.total); }

QString CycleHeatmapWidget::formatAmount(qint64 amount) const {
    return _formatter->format(amount);
}

QString CycleHeatmapWidget::formatNumber(qint64 amount) const {
    return _formatter->formatNumber(amount);
}

// Joined to the routes without a separator, so whatever parameters the two pieces add must bring
// their own leading '&'.
QString CycleHeatmapWidget::querySuffix() const {
    return _options.searchQuerySuffix + ledgerSearchScopeQuery(_options.ledger);
}

QString CycleHeatmapWidget::headerRoute() const {
    return QStringLiteral("/expense/search?autoFocus=false&") + cycleSearchQuery(_options.cycle) + querySuffix();
}

// 5 March 2024 gives year=2024&month=3&day=5, without zero padding. The suffix is added after the
// arg() calls, so a percent sign in it is not taken for a placeholder.
QString CycleHeatmapWidget::dayRoute(QDate day) const {
    return QStringLiteral("/expense/search?autoFocus=false&year=%1&month=%2&day=%3")
               .arg(day.year())
               .arg(day.month())
               .arg(day.day()) +
           querySuffix();
}

void CycleHeatmapWidget::tapHeader() { open(headerRoute()); }

void CycleHeatmapWidget::tapDay(QDate day) { open(dayRoute(day)); }

// A handler in the options replaces navigation altogether. Otherwise the route goes to the
// navigator found from this widget, and without one the tap does nothing.
void CycleHeatmapWidget::open(const QString& route) {
    if (_options.openRoute) {
        _options.openRoute(route);
        return;
    }
    if (Navigator* navigator = Navigator::of(this)) navigator->push(route);
}

void CycleHeatmapWidget::paintEvent(QPaintEvent* event) {
    if (_shown == Shown::nothing) return;
    QPainter painter(this);
    const AppColors& colours = AppColors::of(this);
    // The same side and shadow margins as in the constructor's layout; if they differ, the
    // contents no longer sit evenly inside the card.
    const QRect card = rect().adjusted(kHeatmapCardSide, 0, -kHeatmapCardSide, -kHeatmapShadowRoom);
    if (card.height() <= 0) return;
    const qreal ratio = painter.device()->devicePixelRatio();
    // The kept frame fits under four conditions: its use is switched on, the card is taller than
    // its two ends, the surface is opaque, and the pixel ratio is whole. A translucent surface
    // would let the stacked shadow show through, which the plain middle fill lacks, and at a ratio
    // such as 1.5 the frame's rows would not fall on whole pixels.
    if (_paintsFromKeptImages && card.height() > 2 * kFrameCap && colours.surface.alpha() == 255 && ratio == std::floor(ratio)) {
        paintFrame(painter, card, event->rect(), ratio);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    // A card of a long period is far taller than what is exposed: only the
    // exposed stretch is filled (its rounded ends lie outside when cut).
    QRectF shown = card;
    // The extra 40 above and below exceeds the corner radius plus the shadow, so the ends of a cut
    // card stay out of sight.
    const QRectF exposed = QRectF(event->rect()).adjusted(0, -40, 0, 40);
    shown.setTop(std::max(shown.top(), exposed.top()));
    shown.setBottom(std::min(shown.bottom(), exposed.bottom()));
    if (shown.height() <= 0) return;
    paintHeatmapCard(painter, shown, colours.surface, colours.isDark);
}

// The card's rounded ends with their shadow are drawn once into a frame of
// a short card; a tall card takes its ends from the frame, its straight
// sides from the frame's middle row, and its opaque middle is one plain
// fill. The same pixels as painting the shapes, without blending the whole
// card's area five times on every repaint.
void CycleHeatmapWidget::paintFrame(QPainter& painter, const QRect& card, const QRect& exposed, qreal ratio) {
    constexpr int kAround = 8;  // the shadow's room left, right and above
    constexpr int kSide = 4;    // the straight edge, inside the card, taken from the frame
    const AppColors& colours = AppColors::of(this);
    // Holds a card of two ends and one row between them, with 8 around it and the shadow's room
    // below. The height does not depend on the real card, so a longer period needs no larger
    // image.
    const QSize frameSize(card.width() + 2 * kAround, kAround + 2 * kFrameCap + 1 + kHeatmapShadowRoom);
    // The frame is redrawn when any input of its look changes: card width or pixel ratio through
    // the size, the shadow through the dark flag, and the surface colour. Another input of
    // paintHeatmapCard() would have to be added here too.
    if (_frame.size() != frameSize * ratio || _frameDark != colours.isDark || _frameSurface != colours.surface.rgba()) {
        _frame = QImage(frameSize * ratio, QImage::Format_ARGB32_Premultiplied);
        _frame.setDevicePixelRatio(ratio);
        _frame.fill(Qt::transparent);
        QPainter framePainter(&_frame);
        framePainter.setRenderHint(QPainter::Antialiasing);
        paintHeatmapCard(framePainter, QRectF(kAround, kAround, card.width(), 2 * kFrameCap + 1), colours.surface, colours.isDark);
        framePainter.end();
        _frameDark = colours.isDark;
        _frameSurface = colours.surface.rgba();
    }
    // drawImage() takes its source rect in the image's own pixels, while the numbers here are
    // logical: at a ratio of 2, row 10 of the frame starts at pixel row 20.
    const auto source = [ratio](int x, int y, int width, int height) {
        return QRectF(x * ratio, y * ratio, width * ratio, height * ratio);
    };
    const int left = card.left() - kAround;
    // The single row between the two ends, counted from the frame's top: the room above, then the
    // upper end. It holds nothing but straight side edges, which is why it can be stretched to any
    // height.
    const int middleRow = kAround + kFrameCap;
    // The ends.
    painter.drawImage(QRectF(left, card.top() - kAround, frameSize.width(), middleRow), _frame,
                      source(0, 0, frameSize.width(), middleRow));
    // What lies below the middle row: the lower end of the card plus the 10 for its shadow.
    const int endHeight = frameSize.height() - middleRow - 1;
    // QRect::bottom() is the last row inside the rect, so the + 1 gives the true lower edge. The
    // lower end then finishes exactly where the card does.
    painter.drawImage(QRectF(left, card.bottom() + 1 - kFrameCap, frameSize.width(), endHeight), _frame,
                      source(0, middleRow + 1, frameSize.width(), endHeight));
    // The straight stretch in view: its sides from the frame's middle row, stretched.
    const int top = std::max(card.top() + kFrameCap, exposed.top());
    const int bottom = std::min(card.bottom() + 1 - kFrameCap, exposed.bottom() + 1);
    // Nothing of the straight stretch is exposed, for instance when just an end of the card needs
    // repainting.
    if (bottom <= top) return;
    const int sideWidth = kAround + kSide;
    painter.drawImage(QRectF(left, top, sideWidth, bottom - top), _frame, source(0, middleRow, sideWidth, 1));
    painter.drawImage(QRectF(left + frameSize.width() - sideWidth, top, sideWidth, bottom - top), _frame,
                      source(frameSize.width() - sideWidth, middleRow, sideWidth, 1));
    painter.fillRect(QRect(card.left() + kSide, top, card.width() - 2 * kSide, bottom - top), colours.surface);
}

// ---------------------------------------------------------------- the grid

CycleHeatmapGrid::CycleHeatmapGrid(const CycleHeatmapWidget& card, QWidget* parent) : QWidget(parent), _card(card) {
    setObjectName(QStringLiteral("cycle_heatmap_grid"));
    setMouseTracking(true);
    // Its height follows its width (square cells): the hint is the height at
    // the current width, and a change of width asks for a new layout.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

const CycleHeatmapPalette& CycleHeatmapGrid::palette() const {
    return CycleHeatmapPalette::forTheme(AppColors::of(this).isDark);
}

int CycleHeatmapGrid::headingHeight() const { return QFontMetrics(heatmapFont(10, QFont::DemiBold)).height(); }

// Whole pixels, so up to 6 stay unused at the right: 395 for the columns gives cells of 56 and
// leaves 3. The floor of 8 keeps later divisions by the side away from zero on a very narrow
// widget.
int CycleHeatmapGrid::cellSideFor(int width) const { return std::max(8, (width - kWeekLabelWidth) / 7); }

int CycleHeatmapGrid::cellSide() const { return cellSideFor(width()); }

// Must add up the same way as rowTop(), or the last week is cut off. The gap is counted after the
// last row as well.
int CycleHeatmapGrid::heightForWidth(int width) const {
    return headingHeight() + 4 + _card.model().rowCount * (cellSideFor(width) + kRowGap);
}

QSize CycleHeatmapGrid::sizeHint() const {
    // Before the first layout the width says nothing useful, so a width with no room for cells
    // above the minimum is replaced by the preferred 420.
    const int shownWidth = width() > kWeekLabelWidth + 7 * 8 ? width() : 420;
    return {420, heightForWidth(shownWidth)};
}

void CycleHeatmapGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new layout is requested just when the width changed and the height no longer fits it;
    // asking on each resize could keep the layout busy with its own results.
    if (event->oldSize().width() != width() && heightForWidth(width()) != height()) updateGeometry();
}

QSize CycleHeatmapGrid::minimumSizeHint() const { return {kWeekLabelWidth + 7 * 16, heightForWidth(kWeekLabelWidth + 7 * 16)}; }

const QImage& CycleHeatmapGrid::cellStamp(const QColor& fill, bool isToday, QSize size, qreal ratio) const {
    // Stamps of another cell size or pixel ratio are useless now, so the whole cache goes and does
    // not pile up while the window is resized.
    if (_stampSize != size || _stampRatio != ratio) {
        _stamps.clear();
        _stampSize = size;
        _stampRatio = ratio;
    }
    // The colour fills the low 32 bits and the current-day flag sits in bit 32, so today's
    // bordered cell does not share a stamp with a plain cell of the same colour.
    const quint64 key = quint64(fill.rgba()) | (quint64(isToday) << 32);
    auto found = _stamps.find(key);
    if (found != _stamps.end()) return *found;
    QImage stamp(size * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before painting, so the painter works in logical units and the shape helper needs no
    // scaling.
    stamp.setDevicePixelRatio(ratio);
    stamp.fill(Qt::transparent);
    QPainter painter(&stamp);
    painter.setRenderHint(QPainter::Antialiasing);
    paintCycleHeatmapCell(painter, QRectF(QPointF(0, 0), QSizeF(size)), fill, isToday);
    painter.end();
    // A reference into the cache: draw it before the next call, which may insert or clear.
    return *_stamps.insert(key, std::move(stamp));
}

int CycleHeatmapGrid::rowTop(int row) const { return headingHeight() + 4 + row * (cellSide() + kRowGap); }

// The inverse of dayAt(), less the margins. With an offset of 2, the day at index 10 takes slot
// 12, which is row 1, column 5. Days outside the cycle give an empty rect.
QRect CycleHeatmapGrid::cellRect(QDate day) const {
    const CycleHeatmapGridModel& model = _card.model();
    const qint64 index = model.firstDay.daysTo(day);
    // daysTo() answers 0 for an invalid date, which would pass as the first day; hence the
    // separate isValid() test.
    if (!day.isValid() || index < 0 || index >= model.dayCount) return {};
    const int slot = int(index) + model.offset;
    const int side = cellSide();
    return QRect(kWeekLabelWidth + (slot % 7) * side, rowTop(slot / 7), side, side)
        .adjusted(kCellMargin, kCellMargin, -kCellMargin, -kCellMargin);
}

QColor CycleHeatmapGrid::cellColour(QDate day) const {
    const CycleHeatmapGridModel& model = _card.model();
    return cycleHeatmapCellColour(model.amountOn(day), model.maximum, model.average,
                                  _card.options().highlightOverspend, palette().empty);
}

QColor CycleHeatmapGrid::textColour(QDate day) const {
    const CycleHeatmapPalette& colours = palette();
    // The text colour is chosen against the fill the cell really gets, so a change in cellColour()
    // carries over to the text.
    return resolveCycleHeatmapCellTextColor(_card.model().amountOn(day), cellColour(day), colours.darkText,
                                            colours.lightText, colours.backdrop, colours.gridLabel);
}

QString CycleHeatmapGrid::tooltipText(QDate day) const {
    const qint64 amount = _card.model().amountOn(day);
    return QStringLiteral("%1/%2: ").arg(day.month()).arg(day.day()) + _card.formatAmount(amount);
}

// Counts by full cells, margins included, and the gap below a row belongs to that row, so there
// are no dead strips between days. An invalid date means no day was hit, and callers must test for
// it.
QDate CycleHeatmapGrid::dayAt(const QPoint& point) const {
    const int side = cellSide();
    if (point.x() < kWeekLabelWidth || point.y() < rowTop(0) || side <= 0) return {};
    const int column = (point.x() - kWeekLabelWidth) / side;
    const int row = (point.y() - rowTop(0)) / (side + kRowGap);
    // The pixels left over by the whole-number cell side lie right of the seventh column and would
    // count as column 7.
    if (column > 6) return {};
    return _card.model().dateAt(row, column);
}

bool CycleHeatmapGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QDate day = dayAt(help->pos());
        // With the cell's rect given, Qt takes the tip away as soon as the pointer leaves that
        // day.
        if (day.isValid()) QToolTip::showText(help->globalPos(), tooltipText(day), this, cellRect(day));
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void CycleHeatmapGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QDate day = dayAt(event->position().toPoint());
    // The grid holds its card as const because it otherwise just reads from it; tapDay() is not a
    // const method, so the tap needs the cast.
    if (day.isValid()) const_cast<CycleHeatmapWidget&>(_card).tapDay(day);
}

void CycleHeatmapGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CycleHeatmapGridModel& model = _card.model();
    const CycleHeatmapPalette& colours = palette();
    const bool showAmounts = _card.options().showAmounts;
    const int side = cellSide();
    const QRect exposed = event->rect();

    if (exposed.top() < rowTop(0)) {
        painter.setFont(heatmapFont(10, QFont::DemiBold));
        painter.setPen(colours.gridLabel);
        const QStringList& names = heatmapWeekdayNames();
        for (int column = 0; column < 7; ++column)
            painter.drawText(QRect(kWeekLabelWidth + column * side, 0, side, headingHeight()), Qt::AlignCenter,
                             names[column]);
    }

    // Only the week rows that meet the exposed area.
    const int stride = side + kRowGap;
    // With a stride of 60, an exposed stretch from 130 to 250 below the first row's top gives rows
    // 2 to 4. A stretch that begins in the weekday heading yields a negative number, which the max
    // lifts to 0.
    const int firstRow = std::max(0, (exposed.top() - rowTop(0)) / stride);
    // Without any rows this is -1 at most, and the loop below does not run.
    const int lastRow = std::min(model.rowCount - 1, (exposed.bottom() - rowTop(0)) / stride);
    const QDate today = Clock::current().today();
    const QFont weekFont = heatmapFont(9, QFont::Medium);
    const QFont dayFont = heatmapFont(showAmounts ? 14 : 10, QFont::Medium);
    const QFont todayFont = heatmapFont(showAmounts ? 14 : 10, QFont::Bold);
    // A cell's rounded fill is drawn once per colour and stamped into every
    // cell of that colour; at a fractional scale a stamp would land off the
    // pixel grid, so each cell is drawn there.
    const qreal ratio = painter.device()->devicePixelRatio();
    // Under a scaled or rotated painter a stamp would be resampled, so stamps also require a
    // transform that does no more than move.
    const bool stamped = _card.paintsFromKeptImages() && ratio == std::floor(ratio) &&
                         painter.worldTransform().type() <= QTransform::TxTranslate;
    _paintedDays = 0;
    _paintedRows = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        ++_paintedRows;
        painter.setFont(weekFont);
        painter.setPen(colours.gridLabel);
        painter.drawText(QRect(0, rowTop(row), kWeekLabelWidth, side), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("W%1").arg(row + 1));
        for (int column = 0; column < 7; ++column) {
            const QDate day = model.dateAt(row, column);
            // Slots of the first and last week that belong to no day of the cycle stay blank.
            if (!day.isValid()) continue;
            ++_paintedDays;
            const QRect cell = cellRect(day);
            const qint64 amount = model.amountOn(day);
            const bool isToday = day == today;
            const QColor fill = cellColour(day);
            if (stamped) painter.drawImage(cell.topLeft(), cellStamp(fill, isToday, cell.size(), ratio));
            else paintCycleHeatmapCell(painter, QRectF(cell), fill, isToday);

            painter.setPen(textColour(day));
            const QFont& numberFont = isToday ? todayFont : dayFont;
            // Days without a positive amount show the day number alone in the middle, even when
            // amounts are switched on.
            if (!showAmounts || amount <= 0) {
                painter.setFont(numberFont);
                painter.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
                continue;
            }
            // The day number over the amount, the pair centred; the amount
            // shrinks to one line inside 4 of spacing each side.
            const QString amountText = _card.formatNumber(amount);
            QFont amountFont = heatmapFont(13, QFont::Bold);
            const int room = std::max(1, cell.width() - 8);
            const int natural = QFontMetrics(amountFont).horizontalAdvance(amountText);
            // An amount 78 wide in a room of 52 gets 13 * 52 / 78 = 8.67, rounded down to 8 pixels
            // so that it does not come out too wide. Below 5 it shrinks no further. The font is a
            // copy, so the kept one stays at 13.
            if (natural > room) amountFont.setPixelSize(std::max(5, int(std::floor(13.0 * room / natural))));
            const int numberHeight = QFontMetrics(numberFont).height();
            const int amountHeight = QFontMetrics(amountFont).height();
            // Centres number, gap of 2 and amount as one block: heights of 17 and 15 in a cell of
            // 50 leave 16, so the block starts 8 down.
            const int top = cell.top() + (cell.height() - numberHeight - 2 - amountHeight) / 2;
            painter.setFont(numberFont);
            painter.drawText(QRect(cell.left(), top, cell.width(), numberHeight), Qt::AlignCenter,
                             QString::number(day.day()));
            painter.setFont(amountFont);
            painter.drawText(QRect(cell.left() + 4, top + numberHeight + 2, room, amountHeight), Qt::AlignCenter,
                             amountText);
        }
    }
}

// ---------------------------------------------------------------- the legend

CycleHeatmapLegend::CycleHeatmapLegend(bool highlightOverspend, QWidget* parent)
    : QWidget(parent), _highlightOverspend(highlightOverspend) {
    setObjectName(QStringLiteral("cycle_heatmap_legend"));
}

void CycleHeatmapLegend::setHighlightOverspend(bool highlight) {
    if (_highlightOverspend == highlight) return;
    _highlightOverspend = highlight;
    // The extra swatch makes the legend wider, so the layout has to ask for its size again.
    updateGeometry();
    update();
}

// Size and painting both take the swatches from here, so a colour added to this list is measured
// and drawn alike.
QList<QColor> CycleHeatmapLegend::cellColours() const {
    QList<QColor> colours{CycleHeatmapPalette::forTheme(AppColors::of(this).isDark).empty, cycleHeatmapHeatColour(20),
                          cycleHeatmapHeatColour(50), cycleHeatmapHeatColour(100)};
    if (_highlightOverspend) colours << cycleHeatmapOverspendColour();
    return colours;
}

namespace {

QString heatmapLegendFew() { return tr3(QStringLiteral("적음"), QStringLiteral("少ない"), QStringLiteral("Less")); }
QString heatmapLegendMany() { return tr3(QStringLiteral("많음"), QStringLiteral("多い"), QStringLiteral("More")); }

}  // namespace

QSize CycleHeatmapLegend::sizeHint() const {
    const QFontMetrics metrics(heatmapFont(10, QFont::Normal));
    // Each swatch takes 12 plus 3 of spacing: four need 60, and the overspend colour makes it 75.
    const int cells = int(cellColours().size()) * (kHeatmapLegendCell + 3);
    return {metrics.horizontalAdvance(heatmapLegendFew()) + 6 + cells + 6 + metrics.horizontalAdvance(heatmapLegendMany()),
            std::max(kHeatmapLegendCell, metrics.height())};
}

void CycleHeatmapLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = heatmapFont(10, QFont::Normal);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(CycleHeatmapPalette::forTheme(AppColors::of(this).isDark).gridLabel);
    // Runs from left to right through the same widths that sizeHint() adds up; a change to one
    // needs the same change in the other.
    int x = 0;
    const QString few = heatmapLegendFew();
    painter.drawText(QRect(x, 0, metrics.horizontalAdvance(few), height()), Qt::AlignCenter, few);
    x += metrics.horizontalAdvance(few) + 6;
    painter.setPen(Qt::NoPen);
    for (const QColor& colour : cellColours()) {
        painter.setBrush(colour);
        // The 1.5 splits the spacing of 3 evenly between the two sides of the swatch.
        painter.drawRoundedRect(QRectF(x + 1.5, (height() - kHeatmapLegendCell) / 2.0, kHeatmapLegendCell, kHeatmapLegendCell), 2, 2);
        x += kHeatmapLegendCell + 3;
    }
    x += 6;
    // The swatches were drawn without a pen, so the label colour must be set again or the text
    // would not appear.
    painter.setPen(CycleHeatmapPalette::forTheme(AppColors::of(this).isDark).gridLabel);
    const QString many = heatmapLegendMany();
    painter.drawText(QRect(x, 0, metrics.horizontalAdvance(many), height()), Qt::AlignCenter, many);
}

// ---------------------------------------------------------------- the header

CycleHeatmapHeader::CycleHeatmapHeader(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("cycle_heatmap_header"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void CycleHeatmapHeader::setTexts(const QString& title, const QString& range, const QString& total,
                                  const QString& totalLabel) {
    _title = title;
    _range = range;
    _total = total;
    _totalLabel = totalLabel;
    updateGeometry();
    update();
}

// The height comes from the two fonts plus 8 to spare and does not depend on the texts. The 320 is
// a wish, since paintEvent() shortens title and range to what room there is.
QSize CycleHeatmapHeader::sizeHint() const {
    const int height = QFontMetrics(heatmapFont(16, QFont::DemiBold)).height() + 2 +
                       QFontMetrics(heatmapFont(12, QFont::Normal)).height() + 8;
    return {320, height};
}

void CycleHeatmapHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SchemeColors& scheme = SchemeColors::of(this);
    if (_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(row_painting::withAlpha(scheme.onSurface, 0.05));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    const QFont titleFont = heatmapFont(16, QFont::DemiBold);
    const QFont smallFont = heatmapFont(12, QFont::Normal);
    const QFont totalFont = heatmapFont(16, QFont::Bold);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int smallHeight = QFontMetrics(smallFont).height();
    // Centres the two text lines; at the hinted height this leaves 4 above and below.
    const int top = (height() - titleHeight - 2 - smallHeight) / 2;

    painter.setFont(IconFont::font(20));
    painter.setPen(AppColors::primary);
    painter.drawText(QRect(4, 0, 20, height()), Qt::AlignCenter, IconFont::glyph(QStringLiteral("grid_view")));
    painter.setFont(IconFont::font(18));
    painter.setPen(heatmapMutedText(this));
    const QRect chevron(width() - 22, 0, 18, height());
    painter.drawText(chevron, Qt::AlignCenter, IconFont::glyph(QStringLiteral("chevron_right")));

    // The total and its label share one column, as wide as the wider of them. It is measured first
    // and kept whole, so the title gives way to a long amount.
    const int totalWidth = std::max(QFontMetrics(totalFont).horizontalAdvance(_total),
                                    QFontMetrics(smallFont).horizontalAdvance(_totalLabel));
    const int right = chevron.left() - 4;
    painter.setFont(totalFont);
    painter.setPen(AppColors::primary);
    painter.drawText(QRect(right - totalWidth, top, totalWidth, titleHeight), Qt::AlignRight | Qt::AlignVCenter, _total);
    painter.setFont(smallFont);
    painter.setPen(heatmapMutedText(this));
    painter.drawText(QRect(right - totalWidth, top + titleHeight + 2, totalWidth, smallHeight),
                     Qt::AlignRight | Qt::AlignVCenter, _totalLabel);

    const int left = 4 + 20 + 8;
    // At a width of 320 the chevron starts at 298 and the total ends at 294. A total of 80 then
    // leaves 294 - 80 - 8 - 32 = 174 for the title. The max keeps the width from turning negative
    // in a narrow card.
    const QRect titleArea(left, top, std::max(0, right - totalWidth - 8 - left), titleHeight);
    painter.setFont(titleFont);
    painter.setPen(scheme.onSurface);
    row_painting::drawElided(painter, titleArea, _title);
    painter.setFont(smallFont);
    painter.setPen(heatmapMutedText(this));
    // Moves the title's area down one line and changes its height to that of the smaller font, so
    // the range lines up with the label of the total.
    row_painting::drawElided(painter, titleArea.translated(0, titleHeight + 2).adjusted(0, 0, 0, smallHeight - titleHeight),
                             _range);
}

void CycleHeatmapHeader::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the header, after the pointer was dragged off, does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap) _onTap();
}

void CycleHeatmapHeader::enterEvent(QEnterEvent*) {
    // Hover is kept as a flag because paintEvent() draws the highlight itself; the update() makes
    // the change visible.
    _hovered = true;
    update();
}

void CycleHeatmapHeader::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}

}  // namespace quillet
