/*
 * Puts a stacked bar chart into a card with a year menu, a total and a legend, and swaps in a
 * spinner, an error or an empty message when there is no chart to show. buildFrame() makes the
 * widgets once; render() then fills them from _props, at the start and after each setProps(). The
 * bars live in a canvas inside a sideways scroll area, whose viewport is watched for its width and
 * for the wheel. After a change of reset key, year or axis, a queued call brings the bucket of the
 * present moment to the middle.
 */
#include "features/stats/presentation/widgets/stats_stacked_bar_chart.h"

#include "features/stats/domain/stats_chart_palette.h"
#include "features/stats/presentation/widgets/stacked_bar_chart_canvas.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "theme/scheme_colors.h"
#include "widgets/box_decoration.h"
#include "widgets/flow_layout.h"
#include "widgets/measured_wrap_label.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/row_painting.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace quillet {

namespace {

constexpr int kStackedLegendSwatch = 12;

QLabel* stackedIconLabel(const QString& glyph, int pixelSize, const QColor& colour, QWidget* parent) {
    auto* icon = new QLabel(IconFont::glyph(glyph), parent);
    icon->setFont(IconFont::font(pixelSize));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(colour)));
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

QLabel* stackedTextLabel(const QString& text, const QString& objectName, QWidget* parent, int pixelSize,
                         QFont::Weight weight, const QColor& colour) {
    QLabel* label = plainLabel(text, objectName, parent, pixelSize, weight);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(colour)));
    return label;
}

// A centred column in a box 200 high: the spinner, the error or the empty message.
QWidget* stackedStateBox(QWidget* parent, const QString& objectName) {
    auto* box = new QWidget(parent);
    box->setObjectName(objectName);
    box->setFixedHeight(StatsStackedBarChart::kStateBoxHeight);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The upper half of the centring: the caller adds the contents and then a second stretch below
    // them.
    column->addStretch(1);
    return box;
}

// The 12 × 12 colour square of a legend entry, corner radius 3.
class StackedLegendSwatch : public QWidget {
public:
    StackedLegendSwatch(QColor colour, QWidget* parent) : QWidget(parent), _colour(colour) {
        setFixedSize(kStackedLegendSwatch, kStackedLegendSwatch);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 3, 3);
        painter.fillPath(path, _colour);
    }

private:
    QColor _colour;
};

}  // namespace

StatsStackedBarChart::StatsStackedBarChart(StatsStackedBarChartProps props, QWidget* parent)
    : QWidget(parent), _props(std::move(props)) {
    setObjectName(QStringLiteral("stats_stacked_bar_chart"));
    // Has to come first, as render() writes into the widgets made there. It also reads the
    // embedded flag, which setProps() does not apply again, so the frame keeps its first form.
    buildFrame();
    render();
}

// "2024년", "2024年" or plain "2024", by language.
QString StatsStackedBarChart::yearText(int year) {
    return QString::number(year) + tr3(QStringLiteral("년"), QStringLiteral("年"), QString());
}

void StatsStackedBarChart::buildFrame() {
    const SchemeColors& scheme = SchemeColors::of(this);
    const QColor muted = scheme.onSurfaceVariant;
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);

    _yearButton = new QToolButton(this);
    _yearButton->setObjectName(QStringLiteral("stats_chart_year_selector"));
    _yearButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    _yearButton->setLayoutDirection(Qt::RightToLeft);  // the arrow after the year
    _yearButton->setIcon(IconFont::icon(QStringLiteral("arrow_drop_down"), muted, 20));
    _yearButton->setIconSize(QSize(20, 20));
    {
        QFont font = _yearButton->font();
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        _yearButton->setFont(font);
    }
    const QColor fill = row_painting::withAlpha(scheme.surfaceContainerHighest, 0.5);
    _yearButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; padding: 6px 12px; color: %2; }")
                                   .arg(cssColour(fill), cssColour(scheme.onSurface)));
    connect(_yearButton, &QToolButton::clicked, this, [this] { openYearMenu(); });

    if (_props.embedded) {
        outer->setContentsMargins(0, 0, 0, 0);
        // The embedded form has no title or header, just the year button at the right. The row is
        // kept as a member so that it can be hidden together with the button.
        _embeddedSelectorRow = new QWidget(this);
        auto* row = new QHBoxLayout(_embeddedSelectorRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        row->addWidget(_yearButton);
        outer->addWidget(_embeddedSelectorRow);
    } else {
        outer->setContentsMargins(16, 0, 16, 0);
        _header = new QWidget(this);
        _header->setObjectName(QStringLiteral("stats_chart_header"));
        auto* row = new QHBoxLayout(_header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(stackedIconLabel(QStringLiteral("bar_chart"), 20, scheme.primary, _header));
        row->addSpacing(8);
        // Made only in this form, so render() checks it for null.
        _title = stackedTextLabel(QString(), QStringLiteral("stats_chart_title"), _header, 16, QFont::DemiBold, scheme.onSurface);
        _title->setWordWrap(false);
        // The Ignored policy lets the title take what room is left instead of forcing the page
        // wider when the text is long.
        _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(_title, 1);
        row->addWidget(_yearButton);
        outer->addWidget(_header);
        outer->addSpacing(12);
    }

    _card = new QWidget(this);
    _card->setObjectName(QStringLiteral("stats_chart_card"));
    auto* content = new QVBoxLayout(_card);
    if (!_props.embedded) {
        _card->setAttribute(Qt::WA_StyledBackground);
        // Selecting by object name keeps the card's background and corners from spreading to the
        // widgets inside it.
        _card->setStyleSheet(QStringLiteral("QWidget#stats_chart_card { %1 }")
                                 .arg(BoxDecoration{AppColors::of(this).surface, 20}.styleSheet()));
        auto* shadow = new QGraphicsDropShadowEffect(_card);
        shadow->setColor(QColor(0, 0, 0, 10));
        shadow->setOffset(0, 4);
        shadow->setBlurRadius(20);
        _card->setGraphicsEffect(shadow);
        content->setContentsMargins(16, 16, 16, 16);
    } else {
        content->setContentsMargins(0, 0, 0, 0);
    }
    content->setSpacing(0);
    outer->addWidget(_card);

    // This box, the error, the empty message and the chart share one column; render() shows
    // exactly one of them.
    _spinnerBox = stackedStateBox(_card, QStringLiteral("stats_chart_loading"));
    auto* spinner = new ProgressSpinner(32, _spinnerBox);
    spinner->setColour(scheme.primary);
    // The cast holds because stackedStateBox() gives its box a QVBoxLayout.
    static_cast<QVBoxLayout*>(_spinnerBox->layout())->addWidget(spinner, 0, Qt::AlignHCenter);
    static_cast<QVBoxLayout*>(_spinnerBox->layout())->addStretch(1);
    content->addWidget(_spinnerBox);

    _errorBox = stackedStateBox(_card, QStringLiteral("stats_chart_error"));
    auto* errorColumn = static_cast<QVBoxLayout*>(_errorBox->layout());
    errorColumn->addWidget(stackedIconLabel(QStringLiteral("error_outline"), 32, AppColors::danger, _errorBox));
    _errorText = stackedTextLabel(QString(), QStringLiteral("stats_chart_error_text"), _errorBox, 14, QFont::Normal, muted);
    _errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(_errorText);
    errorColumn->addStretch(1);
    content->addWidget(_errorBox);

    _emptyBox = stackedStateBox(_card, QStringLiteral("stats_chart_empty"));
    auto* emptyColumn = static_cast<QVBoxLayout*>(_emptyBox->layout());
    emptyColumn->addWidget(stackedIconLabel(QStringLiteral("inbox"), 48, row_painting::withAlpha(muted, 0.4), _emptyBox));
    _emptyText = stackedTextLabel(QString(), QStringLiteral("stats_chart_empty_text"), _emptyBox, 14, QFont::Normal, muted);
    _emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(_emptyText);
    emptyColumn->addStretch(1);
    content->addWidget(_emptyBox);

    _chartBox = new QWidget(_card);
    _chartBox->setObjectName(QStringLiteral("stats_chart_body"));
    auto* chartColumn = new QVBoxLayout(_chartBox);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->setSpacing(0);
    // The total's text changes with every reload, and each change lays the
    // page out again, asking both wrapped labels their heights many times.
    _totalLabel = new MeasuredWrapLabel(QString(), _chartBox);
    dressPlainLabel(*_totalLabel, QStringLiteral("stats_chart_total_label"), 12, QFont::Normal);
    _totalLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(muted)));
    chartColumn->addWidget(_totalLabel);
    chartColumn->addSpacing(2);
    _total = new MeasuredWrapLabel(QString(), _chartBox);
    dressPlainLabel(*_total, QStringLiteral("stats_chart_total"), 24, QFont::Bold);
    chartColumn->addWidget(_total);
    chartColumn->addSpacing(20);
    _scroll = new QScrollArea(_chartBox);
    _scroll->setObjectName(QStringLiteral("stats_chart_scroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setFixedHeight(kChartBoxHeight);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The canvas sets its own width from its slots. If the scroll area resized it, there would be
    // nothing to scroll.
    _scroll->setWidgetResizable(false);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _scroll->horizontalScrollBar()->setSingleStep(24);
    // Needs no parent here: setWidget() makes the scroll area its owner.
    _canvas = new StackedBarChartCanvas;
    _scroll->setWidget(_canvas);
    // Resize, show and wheel events reach the viewport rather than the scroll area, so that is
    // where eventFilter() has to listen.
    _scroll->viewport()->installEventFilter(this);
    chartColumn->addWidget(_scroll);
    _legend = new QWidget(_chartBox);
    _legend->setObjectName(QStringLiteral("stats_chart_legend"));
    new FlowLayout(_legend, 12, 8);
    chartColumn->addSpacing(16);
    chartColumn->addWidget(_legend);
    content->addWidget(_chartBox);
    // Spare height goes below the card instead of stretching it.
    outer->addStretch(1);
}

// An error wins over data that may still be there. By the time the total is read, data is certain
// to exist, since the first two tests have dealt with its absence.
StatsStackedBarChart::Shown StatsStackedBarChart::shown() const {
    if (!_props.data && !_props.isError) return Shown::spinner;
    if (_props.isError) return Shown::error;
    if (_props.data->grandTotal != 0) return Shown::chart;
    return Shown::empty;
}

// Decides whether the new props mean another chart or a reload. A reload leaves the scroll
// position alone; a new reset key, year or axis allows one more automatic scroll. Data appearing
// or going away also counts as a change of axis, because a missing axis differs from a present
// one.
void StatsStackedBarChart::setProps(StatsStackedBarChartProps props) {
    // Read before _props is overwritten below.
    const std::optional<StatsChartAxis> oldAxis = _props.data ? std::optional(_props.data->axis) : std::nullopt;
    const std::optional<StatsChartAxis> newAxis = props.data ? std::optional(props.data->axis) : std::nullopt;
    if (props.resetKey != _props.resetKey || props.selectedYear != _props.selectedYear || oldAxis != newAxis) {
        _didAutoScroll = false;
        // Drops an index that belonged to the old bars. A call still in the queue then finds
        // nothing to do.
        _pendingCentre.reset();
    }
    _props = std::move(props);
    render();
}

// Brings all widgets in line with _props and can be run again at any time after buildFrame(). With
// data present, the total and the canvas are filled even if an error hides them.
void StatsStackedBarChart::render() {
    if (_title) _title->setText(_props.title);
    updateYearSelector();
    const Shown state = shown();
    _spinnerBox->setVisible(state == Shown::spinner);
    _errorBox->setVisible(state == Shown::error);
    _emptyBox->setVisible(state == Shown::empty);
    _chartBox->setVisible(state == Shown::chart);
    _errorText->setText(_props.errorMessage);
    _emptyText->setText(_props.emptyMessage);
    if (_props.data) {
        _totalLabel->setText(_props.totalLabel);
        // Without a formatter the total is shown as a plain grouped number, like the amounts over
        // the bars.
        _total->setText(_props.formatter ? _props.formatter->format(_props.data->grandTotal)
                                         : statsChartAmountText(_props.data->grandTotal));
        const QColor totalColour = _props.accentColor.value_or(SchemeColors::of(this).onSurface);
        // A style sheet is costly to apply, even the same one: only a new colour sets it.
        const QString totalStyle = QStringLiteral("color: %1;").arg(cssColour(totalColour));
        if (_total->styleSheet() != totalStyle) _total->setStyleSheet(totalStyle);
        // The order matters: the canvas needs its bars before layoutCanvas() can share the width
        // among them, and the scroll target builds on the resulting slots.
        _canvas->setChart(*_props.data, _props.onBarTap);
        layoutCanvas();
        arrangeAutoScroll();
    } else {
        // Also hands over an empty callback, so that nothing is left to call while there is no
        // data.
        _canvas->setChart(StatsChartData::empty(_props.resetKey.axis), {});
    }
    rebuildLegend();
}

// Gathers what the legend should show, compares it with what it shows now and builds new entries
// only if they differ. The text colour is part of the comparison, so a change of colours also
// leads to a rebuild.
void StatsStackedBarChart::rebuildLegend() {
    // shown() answers chart only when data exists, which makes reading the legend after it valid.
    const bool show = shown() == Shown::chart && !_props.data->legend.isEmpty();
    const QColor muted = SchemeColors::of(this).onSurfaceVariant;
    // A reload with the same leaders (most saves) keeps the entries.
    LegendShown entries{show, muted, {}};
    if (show) {
        const QList<StatsChartLegendItem>& legend = _props.data->legend;
        for (int i = 0; i < std::min<int>(StackedBarChartCanvas::kLegendLeaders, legend.size()); ++i)
            entries.items.append({legend[i].color, legend[i].categoryName});
        // Stands for the grey piece on top of the bars. Seven categories give four names and this
        // entry; exactly four give no such entry.
        if (legend.size() > StackedBarChartCanvas::kLegendLeaders) entries.items.append({kStatsChartFallbackGrey, _props.otherLabel});
    }
    if (_legendShown == entries) return;
    _legendShown = entries;
    QLayout* flow = _legend->layout();
    // takeAt() hands the item over to the caller, and deleting an item does not delete its widget,
    // so both are deleted, the widget first.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _legend->setVisible(show);
    if (!show) return;
    const auto addEntry = [&](const QColor& colour, const QString& name) {
        auto* entry = new QWidget(_legend);
        entry->setObjectName(QStringLiteral("stats_chart_legend_entry"));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new StackedLegendSwatch(colour, entry));
        QLabel* label = stackedTextLabel(name, QStringLiteral("stats_chart_legend_name"), entry, 11, QFont::Medium, muted);
        label->setWordWrap(false);
        row->addWidget(label);
        flow->addWidget(entry);
    };
    // The fields of the entry are the packed colour and the name, in the order they were appended
    // above.
    for (const auto& [colour, name] : entries.items) addEntry(QColor::fromRgba(colour), name);
}

// Reads the names back from the labels. isHidden() asks whether the legend itself was hidden, so
// the answer does not depend on the window being on screen.
QStringList StatsStackedBarChart::legendTexts() const {
    QStringList texts;
    if (_legend->isHidden()) return texts;
    for (const QLabel* label : _legend->findChildren<QLabel*>(QStringLiteral("stats_chart_legend_name"))) texts << label->text();
    return texts;
}

void StatsStackedBarChart::updateYearSelector() {
    const bool show = _props.showsYearPicker();
    _yearButton->setVisible(show);
    // With only the button hidden, the embedded row would still be an item in the outer layout.
    if (_embeddedSelectorRow) _embeddedSelectorRow->setVisible(show);
    _yearButton->setText(yearText(_props.selectedYear));
}

void StatsStackedBarChart::openYearMenu() {
    if (!_props.showsYearPicker()) return;
    // A menu left from an earlier click is removed before a new one takes its place.
    if (_yearMenu) _yearMenu->deleteLater();
    _yearMenu = new QMenu(this);
    _yearMenu->setObjectName(QStringLiteral("stats_chart_year_menu"));
    // The menu destroys itself on closing, so a fresh one is built for each opening with the
    // current years and colours.
    _yearMenu->setAttribute(Qt::WA_DeleteOnClose);
    const SchemeColors& scheme = SchemeColors::of(this);
    _yearMenu->setStyleSheet(QStringLiteral("QMenu { background: %1; border-radius: 12px; padding: 4px 0; }"
                                            "QMenu::item { min-height: 48px; padding: 0 16px; color: %2; }"
                                            "QMenu::item:selected { background: %3; }")
                                 .arg(cssColour(scheme.surface), cssColour(scheme.onSurface),
                                      cssColour(row_painting::withAlpha(scheme.surfaceContainerHighest, 0.6))));
    for (const int year : _props.yearOptions) {
        QAction* action = _yearMenu->addAction(yearText(year));
        // The year travels as a number, because the visible text may carry a year sign.
        action->setData(year);
        QFont font = _yearMenu->font();
        font.setPixelSize(14);
        font.setWeight(year == _props.selectedYear ? QFont::Bold : QFont::Normal);
        action->setFont(font);
        // Opens the menu with the current year highlighted.
        if (year == _props.selectedYear) _yearMenu->setActiveAction(action);
    }
    connect(_yearMenu, &QMenu::triggered, this, [this](QAction* action) {
        // Only reports the choice. The button and the chart keep the old year until the owner
        // passes new props.
        if (_props.onYearChanged) _props.onYearChanged(action->data().toInt());
    });
    // popup() returns at once, so the choice arrives later through the signal. The point lies 40
    // below the button's top left corner.
    _yearMenu->popup(_yearButton->mapToGlobal(QPoint(0, 40)));
}

// Uses the viewport's width, which is the part of the scroll area in which the canvas can be seen.
void StatsStackedBarChart::layoutCanvas() { _canvas->setAvailableWidth(_scroll->viewport()->width()); }

// Looks for the bucket that holds the present moment and notes its index for
// centrePendingBucket(). Called only with data present.
void StatsStackedBarChart::arrangeAutoScroll() {
    if (_didAutoScroll) return;
    // Set before the search, so a chart without such a bucket is not searched again on each
    // reload.
    _didAutoScroll = true;
    const QDateTime now = Clock::current().now();
    const QList<StatsChartBar>& bars = _props.data->bars;
    for (int i = 0; i < bars.size(); ++i) {
        if (!bars[i].bucket.contains(now)) continue;
        // Kept until the centring has really happened. If the chart is hidden when the queued call
        // runs, the index waits for a later one.
        _pendingCentre = i;
        // After the layout has given the viewport its width.
        QMetaObject::invokeMethod(this, [this] { centrePendingBucket(); }, Qt::QueuedConnection);
        return;
    }
}

void StatsStackedBarChart::centrePendingBucket() {
    if (!_pendingCentre || !_scroll->isVisible()) return;  // the next show or resize centres it
    // Brings the slot width up to date first, as the viewport may have changed since the last
    // layout.
    layoutCanvas();
    const double slot = _canvas->slotWidth();
    QScrollBar* bar = _scroll->horizontalScrollBar();
    // Puts the middle of the slot at the middle of the viewport. Bar 8 with slots of 72 in a
    // viewport of 360 gives 576 + 36 - 180 = 432.
    const double target = *_pendingCentre * slot + slot / 2 - _scroll->viewport()->width() / 2.0;
    // Bars near either end cannot reach the middle: bar 0 would give -144 and ends at 0, and the
    // last bars stop at the scroll bar's maximum.
    bar->setValue(std::clamp(int(std::lround(target)), 0, bar->maximum()));
    _pendingCentre.reset();
}

// Runs before the viewport handles the event itself. Resize and show events are passed on
// afterwards; wheel events end here.
bool StatsStackedBarChart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _scroll->viewport()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            layoutCanvas();
            // Queued, so that the scroll bar has its new range by the time the position is set.
            if (_pendingCentre) QMetaObject::invokeMethod(this, [this] { centrePendingBucket(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Wheel) {
            // The chart only scrolls sideways: the wheel and Shift+wheel both move it.
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint pixels = wheel->pixelDelta();
            const QPoint angle = wheel->angleDelta();
            int step = 0;
            if (!pixels.isNull()) {
                // Pixel deltas are used as they come, along the axis with the larger movement, so
                // an upright gesture scrolls sideways too.
                step = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
            } else {
                const int notches = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
                // A wheel notch is 120 units. One notch moves 1 × 24 × 3 = 72, the smallest slot
                // width.
                step = int(std::lround(notches / 120.0 * _scroll->horizontalScrollBar()->singleStep() * 3));
            }
            QScrollBar* bar = _scroll->horizontalScrollBar();
            // A positive delta moves towards the start. setValue() keeps the result within the
            // bar's range.
            bar->setValue(bar->value() - step);
            // The event is used up even at either end of the range, so the wheel does not scroll
            // the page around the chart.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillet
