/*
 * Shows the menu as a grid of square tiles above a centred line of text links. rebuild reads the
 * current inputs from the container, drops the old tiles and makes new ones, and layoutGrid places
 * them by hand from the grid's width. Provider changes and the rate limit signal lead to rebuild;
 * a new size of the tab or the grid leads only to layoutGrid. A tile's click goes through open,
 * which logs the item and then pushes its location.
 */
#include "features/main/presentation/desktop/desktop_more_tab.h"

#include "core/router/navigator.h"
#include "core/currency/currency_provider.h"
#include "core/router/route_state.h"
#include "core/shell/shell_analytics.h"
#include "core/shell/shell_providers.h"
#include "features/announcement/domain/announcement_providers.h"
#include "features/main/presentation/desktop_nav_tab.h"
#include "features/main/presentation/more_menu.h"
#include "services/rate_limit_flag.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/new_badge_dot.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

namespace {

// One square tile: the icon in a box tinted with the item's colour, the new
// dot at the box's corner, and the label below on one line.
class MoreMenuTile : public QAbstractButton {
public:
    MoreMenuTile(const MoreMenuItem& item, QWidget* parent) : QAbstractButton(parent), _item(item) {
        setObjectName(QStringLiteral("more_menu_") + item.id);
        // paintEvent draws this text and shortens it when the tile is narrow; the tooltip keeps
        // the full label readable.
        setText(item.label.current());
        setToolTip(item.label.current());
        setCursor(Qt::PointingHandCursor);
        // Takes the focus by Tab and by click, and paintEvent draws the ring in both cases.
        setFocusPolicy(Qt::StrongFocus);
        if (item.showsNewDot) {
            _dot = new NewBadgeDot(this);
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (_dot) {
            const QRectF box = iconBox();
            // Half the diameter is taken off both ways, so the dot's centre sits on the box's top
            // right corner.
            _dot->move(static_cast<int>(box.right()) - NewBadgeDot::kDiameter / 2,
                       static_cast<int>(box.top()) - NewBadgeDot::kDiameter / 2);
        }
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColors& colours = AppColors::of(this);
        // The tiles touch each other in the grid, so an inset of 6 on each side leaves 12 pixels
        // between two neighbouring cells.
        const QRectF cell = QRectF(rect()).adjusted(6, 6, -6, -6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(underMouse() ? colours.surfaceMuted : colours.surface);
        painter.drawRoundedRect(cell, 16, 16);
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(AppColors::primary, 2));
            painter.drawRoundedRect(cell, 16, 16);
        }
        const QRectF box = iconBox();
        QColor tint = _item.color;
        // The same colour is laid on at about 30 per cent in dark mode (0x4D of 255) and about 15
        // per cent in light mode (0x26).
        tint.setAlpha(colours.isDark ? 0x4D : 0x26);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(box, box.width() * 0.28, box.width() * 0.28);
        painter.setPen(_item.color);
        // Glyph and corner radius scale with the box: a box of 50.4 gives a 27 pixel glyph and a
        // radius of about 14.
        painter.setFont(IconFont::font(static_cast<int>(box.width() * 0.55)));
        painter.drawText(box, Qt::AlignCenter, IconFont::glyph(_item.iconName));

        QFont labelFont = font();
        labelFont.setPixelSize(13);
        painter.setFont(labelFont);
        painter.setPen(colours.textPrimary);
        const QRectF labelRect(cell.left() + 6, box.bottom() + 8, cell.width() - 12, 22);
        painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(labelRect.width())));
    }

private:
    // Both resizeEvent and paintEvent take the box from here, so the dot and the painted box stay
    // together. A height of 120 gives a side of 50.4, 60 is raised to 28 and 200 is held at 64.
    // Three quarters of the side lie above the tile's middle, which leaves the lower part for the
    // label.
    QRectF iconBox() const {
        const qreal side = std::clamp(height() * 0.42, 28.0, 64.0);
        return QRectF((width() - side) / 2, height() * 0.5 - side * 0.75, side, side);
    }

    MoreMenuItem _item;
    NewBadgeDot* _dot = nullptr;
};

// The colour is read from the parent's theme once, when the link is made, and written into its
// style sheet.
QPushButton* footerLink(const QString& label, const QString& name, QWidget* parent) {
    auto* link = new QPushButton(label, parent);
    link->setObjectName(name);
    link->setProperty("flat", true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(parent).textSecondary.name()));
    return link;
}

}  // namespace

DesktopMoreTab::DesktopMoreTab(ProviderContainer& container, Navigator& navigator, QWidget* parent)
    : QWidget(parent), _container(container), _navigator(navigator) {
    setObjectName(QStringLiteral("DesktopMoreTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("more_tab_page"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 32, 32, 24);
    layout->setSpacing(24);
    _grid = new QWidget(page);
    _grid->setObjectName(QStringLiteral("more_menu_grid"));
    // The grid's width can change without a resize of the tab, for example when the scroll bar
    // comes or goes, so its own resize events are watched too.
    _grid->installEventFilter(this);
    layout->addWidget(_grid);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(4);
    // Equal stretches at both ends keep the links centred.
    footer->addStretch(1);
    auto* appInfo = footerLink(tr3(QStringLiteral("앱 정보"), QStringLiteral("アプリ情報"), QStringLiteral("App Info")),
                               QStringLiteral("more_footer_app_info"), page);
    auto* help = footerLink(tr3(QStringLiteral("도움말"), QStringLiteral("ヘルプ"), QStringLiteral("Help")),
                            QStringLiteral("more_footer_help"), page);
    auto* feedback = footerLink(tr3(QStringLiteral("개선 제안"), QStringLiteral("改善提案"), QStringLiteral("Feedback")),
                                QStringLiteral("more_footer_feedback"), page);
    const QString mutedColour = AppColors::of(this).textHint.name();
    for (QPushButton* link : {appInfo, help, feedback}) {
        // A dot goes before each link but the first, so none stands at either end.
        if (link != appInfo) {
            auto* separator = new QLabel(QStringLiteral("·"), page);
            separator->setStyleSheet(QStringLiteral("color: %1;").arg(mutedColour));
            footer->addWidget(separator);
        }
        footer->addWidget(link);
    }
    footer->addStretch(1);
    layout->addLayout(footer);
    // Takes the spare height, so the grid and the links stay at the top of a tall window.
    layout->addStretch(1);
    scroll->setWidget(page);

    connect(appInfo, &QPushButton::clicked, this, [this] { _navigator.push(QStringLiteral("/app-info")); });
    connect(help, &QPushButton::clicked, this, [this] { _navigator.push(QStringLiteral("/help")); });
    connect(feedback, &QPushButton::clicked, this, [this] {
        _container.read(shellAnalyticsProvider)->logMoreMenuTapped(QStringLiteral("feedback"));
        pushFeedbackIfNeeded();
    });

    // The selected tab is one of the inputs to the menu items, so a tab change makes the tiles
    // anew.
    container.listen(selectedTabIndexProvider, this, [this](const int&) { rebuild(); });
    // The notices dot follows the badge while the tab shows.
    container.listen(announcementMenuBadgeProvider, this, [this](const bool&) { rebuild(); });
    // The usage service learns the flag from the backend after start-up.
    connect(&AppConfigService::instance().rateLimitChanges(), &RateLimitFlagSignal::changed, this, [this] {
        // Must come before rebuild, which reads this provider and could otherwise get the value
        // computed before the change.
        _container.invalidate(rateLimitEnabledProvider);
        rebuild();
    });
    // The first fill; it needs the grid widget, which is made above.
    rebuild();
}

// Tiles are never updated in place: each call replaces them all, so an item that appears, goes or
// changes its dot needs no special case.
void DesktopMoreTab::rebuild() {
    MoreMenuInputs inputs;
    inputs.rateLimitEnabled = _container.read(rateLimitEnabledProvider);
    inputs.showCurrencySelection = _container.read(showCurrencySelectionProvider);
    inputs.moreTabSelected = _container.read(selectedTabIndexProvider) == static_cast<int>(DesktopNavTab::more);
    inputs.announcementBadge = _container.read(announcementMenuBadgeProvider);
    for (QWidget* tile : _tiles) {
        tile->hide();  // gone from the screen now; deleted once its click is over
        tile->deleteLater();
    }
    _tiles.clear();
    for (const MoreMenuItem& item : moreMenuItems(inputs)) {
        auto* tile = new MoreMenuTile(item, _grid);
        // The item is captured by value, because the list from moreMenuItems is gone after the
        // loop.
        connect(tile, &QAbstractButton::clicked, this, [this, item] { open(item); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        tile->show();
        _tiles.push_back(tile);
    }
    layoutGrid();
}

void DesktopMoreTab::open(const MoreMenuItem& item) {
    // Reported first; the report never holds up the page.
    _container.read(shellAnalyticsProvider)->logMoreMenuTapped(item.id);
    _navigator.push(item.location);
}

void DesktopMoreTab::pushFeedbackIfNeeded() {
    // Only the path is compared, so a feedback page opened with another query also counts as open
    // and no second one is stacked on it.
    if (parseLocation(_navigator.currentLocation()).path == QLatin1String("/feedback")) return;
    _navigator.push(QStringLiteral("/feedback?source=more_tab"));
}

void DesktopMoreTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutGrid();
}

bool DesktopMoreTab::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: the base class's answer is returned, so the grid still gets its
    // resize.
    if (watched == _grid && event->type() == QEvent::Resize) layoutGrid();
    return QWidget::eventFilter(watched, event);
}

// Tiles are squares of the width divided by the column count, rounded down. With a width of 1000
// and 4 columns the side is 250; 10 tiles need (10 + 3) / 4 = 3 rows, so the grid is 750 high, and
// the tile at index 5 goes to row 1, column 1. Without tiles the height is 0.
void DesktopMoreTab::layoutGrid() {
    // Before the grid has a width, the tab's width less the page's two side margins of 32 stands
    // in. The lower bound of 1 keeps the width positive.
    const int width = std::max(1, _grid->width() > 0 ? _grid->width() : this->width() - 64);
    _columns = moreMenuColumnCount(width);
    const int side = width / _columns;
    const int rows = (static_cast<int>(_tiles.size()) + _columns - 1) / _columns;
    // A new height resizes the grid, and eventFilter then calls this method again. The comparison
    // ends that round, since the second pass finds the height already right.
    if (_grid->height() != rows * side) _grid->setFixedHeight(rows * side);
    for (size_t i = 0; i < _tiles.size(); ++i) {
        const int row = static_cast<int>(i) / _columns;
        const int column = static_cast<int>(i) % _columns;
        _tiles[i]->setGeometry(column * side, row * side, side, side);
    }
}

}  // namespace quillet
