/*
 * Builds a page that shows an entry's source photos and captured notifications over a whole
 * window. The constructor splits the sources into two groups and stacks one page per group that
 * has something in it, with a tab bar only when both have. Tabs drive the stack by index, so both
 * must be filled in the same order. The pager buttons and the arrow keys go through showPhoto,
 * which keeps the photo number, the visible page and the counter in step. Escape and the bar's
 * button both end in closeViewer, which announces the closing before the widget closes.
 */
#include "features/expense/presentation/entry/entry_sources_viewer.h"

#include "features/expense_image/presentation/widgets/expense_image_viewer_page.h"
#include "theme/app_colors.h"
#include "l10n/app_language.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/row_painting.h"
#include "widgets/window_cover.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

QLabel* sourcesViewerTextLabel(const QString& text, int pixelSize, bool bold, QWidget* parent) {
    return plainLabel(text, QString(), parent, pixelSize, bold ? QFont::Bold : QFont::Normal);
}

using row_painting::withAlpha;

}  // namespace

EntrySourcesViewer::EntrySourcesViewer(const QList<EntrySource>& sources, QWidget* parent)
    : QWidget(parent), _groups(entry_sources::viewerGroups(sources)) {
    setObjectName(QStringLiteral("entry_sources_viewer"));
    // Lets the viewer itself hold the keyboard focus; without it keyPressEvent would not get
    // Escape and the arrow keys.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());

    const bool photos = !_groups.photos.isEmpty();
    const bool notifications = !_groups.notifications.isEmpty();
    // Must exist before the two build calls below, since they create their widgets as its
    // children.
    _body = new QStackedWidget(this);
    if (photos) _body->addWidget(buildPhotoTab());
    // With no sources at all this still adds a page, the "no notification info" label, so the
    // stack is not left empty. With photos alone it is skipped.
    if (notifications || !photos) _body->addWidget(buildNotificationList());
    // With two photos and one notification, the stack holds photos at 0 and notifications at 1,
    // and the tabs are added in that same order. With one group _tabs stays null, which showTab
    // allows for.
    if (photos && notifications) {
        _tabs = new QTabBar(this);
        _tabs->setObjectName(QStringLiteral("entry_sources_tabs"));
        _tabs->setExpanding(true);
        _tabs->setDrawBase(false);
        _tabs->addTab(IconFont::icon(QStringLiteral("photo_library"), QColor(0x47, 0x55, 0x69), 18),
                      entry_sources::photosTabLabel(int(_groups.photos.size())));
        _tabs->addTab(IconFont::icon(QStringLiteral("notifications"), QColor(0x47, 0x55, 0x69), 18),
                      entry_sources::notificationsTabLabel(int(_groups.notifications.size())));
        // Connected after the tabs are added: adding the first tab already selects index 0, which
        // is the page the stack shows by default.
        connect(_tabs, &QTabBar::currentChanged, _body, &QStackedWidget::setCurrentIndex);
        layout->addWidget(_tabs);
    }
    // The stretch gives the body the height left over by the bar and the tabs.
    layout->addWidget(_body, 1);
}

EntrySourcesViewer* EntrySourcesViewer::open(QWidget* from, const QList<EntrySource>& sources) {
    auto* viewer = new EntrySourcesViewer(sources);
    // Closing deletes the viewer, so a caller must not use the returned pointer after that; a
    // QPointer is the way to keep it.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    coverWindow(viewer, from);
    return viewer;
}

QWidget* EntrySourcesViewer::buildTopBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("entry_sources_viewer_bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("entry_sources_viewer_close"));
    close->setAutoRaise(true);
    close->setIcon(IconFont::icon(QStringLiteral("close"), palette().color(QPalette::WindowText), 24));
    close->setToolTip(tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Close")));
    connect(close, &QToolButton::clicked, this, &EntrySourcesViewer::closeViewer);
    row->addWidget(close);
    QLabel* title = sourcesViewerTextLabel(tr3(QStringLiteral("원본 보기"), QStringLiteral("原本を見る"), QStringLiteral("View Original")), 18, true, bar);
    title->setObjectName(QStringLiteral("entry_sources_viewer_title"));
    row->addWidget(title, 1, Qt::AlignCenter);
    // An empty space as wide as the close button balances it on the other side, so the title is
    // not pushed to the right by the button.
    row->addSpacing(close->sizeHint().width());
    return bar;
}

// Called only with at least one photo. Fills _photoPages and _pages in the same order, so an index
// means the same photo in showPhoto and in photoPage.
QWidget* EntrySourcesViewer::buildPhotoTab() {
    auto* tab = new QWidget(_body);
    tab->setObjectName(QStringLiteral("entry_sources_photos"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    const int count = int(_groups.photos.size());
    // A single photo gets neither counter nor arrows; _pageCounter then stays null and showPhoto
    // checks for that.
    if (count > 1) {
        _pageCounter = sourcesViewerTextLabel(entry_sources::pageCounter(0, count), 14, true, tab);
        _pageCounter->setObjectName(QStringLiteral("entry_sources_page_counter"));
        _pageCounter->setAlignment(Qt::AlignCenter);
        layout->addWidget(_pageCounter);
    }
    auto* pager = new QHBoxLayout;
    _photoPages = new QStackedWidget(tab);
    const QPixmap broken = IconFont::icon(QStringLiteral("broken_image"), QColor(0x94, 0xA3, 0xB8), 64).pixmap(64, 64);
    // std::as_const keeps the loop from detaching, and so copying, the implicitly shared list.
    for (const EntrySource& source : std::as_const(_groups.photos)) {
        auto* page = new ExpenseImageViewerPage(_photoPages);
        // The zoom range and the fallback picture are set before the path, so the page already has
        // both when it is told what to show.
        page->setZoomRange(kMinZoom, kMaxZoom);
        page->setMissingPixmap(broken);
        page->showPath(source.imagePath);
        _photoPages->addWidget(page);
        _pages.append(page);
    }
    if (count > 1) {
        auto* previous = new QToolButton(tab);
        previous->setObjectName(QStringLiteral("entry_sources_previous"));
        previous->setAutoRaise(true);
        previous->setIcon(IconFont::icon(QStringLiteral("chevron_left"), QColor(0x47, 0x55, 0x69), 32));
        // The arrows stay enabled at both ends: on the first photo this asks for -1, which
        // showPhoto ignores.
        connect(previous, &QToolButton::clicked, this, [this] { showPhoto(_photo - 1); });
        auto* next = new QToolButton(tab);
        next->setObjectName(QStringLiteral("entry_sources_next"));
        next->setAutoRaise(true);
        next->setIcon(IconFont::icon(QStringLiteral("chevron_right"), QColor(0x47, 0x55, 0x69), 32));
        connect(next, &QToolButton::clicked, this, [this] { showPhoto(_photo + 1); });
        pager->addWidget(previous);
        pager->addWidget(_photoPages, 1);
        pager->addWidget(next);
    } else {
        pager->addWidget(_photoPages, 1);
    }
    layout->addLayout(pager, 1);
    return tab;
}

// Gives either a centred label, when there is nothing to list, or a scrolling column with one card
// per notification in the order of the group.
QWidget* EntrySourcesViewer::buildNotificationList() {
    const int count = int(_groups.notifications.size());
    if (count == 0) {
        QLabel* none = sourcesViewerTextLabel(tr3(QStringLiteral("알림 정보가 없습니다"), QStringLiteral("通知情報がありません"), QStringLiteral("No notification info")),
                                 15, false, _body);
        none->setObjectName(QStringLiteral("entry_sources_no_notifications"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: #64748B;"));
        return none;
    }
    auto* scroll = new QScrollArea(_body);
    scroll->setObjectName(QStringLiteral("entry_sources_notifications"));
    // Lets the content follow the width of the scroll area, so the word-wrapped texts break at the
    // window's width instead of running out of view.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(12);
    for (int index = 0; index < count; ++index) {
        const EntrySource& source = _groups.notifications[index];
        const QColor colour = entry_sources::colour(source.type);
        auto* card = new QFrame(content);
        card->setObjectName(QStringLiteral("entry_sources_notification_card"));
        // The selector names the card, so the border and background are not passed on to the
        // labels inside it, as an unscoped rule would be.
        card->setStyleSheet(QStringLiteral("#entry_sources_notification_card { background: palette(base); border: 1px solid rgba(100,116,139,40);"
                                           " border-radius: 12px; }"));
        auto* cardLayout = new QVBoxLayout(card);
        cardLayout->setContentsMargins(14, 14, 14, 14);
        auto* header = new QHBoxLayout;
        auto* tile = new QLabel(card);
        tile->setFixedSize(36, 36);
        tile->setAlignment(Qt::AlignCenter);
        tile->setPixmap(IconFont::icon(entry_sources::iconName(source.type), colour, 20).pixmap(20, 20));
        tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(cssColour(withAlpha(colour, 0.15))));
        header->addWidget(tile);
        auto* names = new QVBoxLayout;
        // An app name that is absent or empty counts as unnamed. The title then shows the source
        // type, and the second line is left out because it would only repeat it.
        const bool named = source.appName && !source.appName->isEmpty();
        QLabel* title = sourcesViewerTextLabel(named ? *source.appName : entry_sources::title(source.type), 15, true, card);
        title->setObjectName(QStringLiteral("entry_sources_notification_title"));
        names->addWidget(title);
        if (named) {
            QLabel* kind = sourcesViewerTextLabel(entry_sources::title(source.type), 12, false, card);
            kind->setStyleSheet(QStringLiteral("color: #64748B;"));
            names->addWidget(kind);
        }
        header->addLayout(names, 1);
        const QString tag = entry_sources::notificationTag(index, count);
        // The tag is made from the position and the count; when it comes back empty no label is
        // added, as an empty one would still show its padded background.
        if (!tag.isEmpty()) {
            QLabel* position = sourcesViewerTextLabel(tag, 12, true, card);
            position->setObjectName(QStringLiteral("entry_sources_notification_tag"));
            position->setStyleSheet(QStringLiteral("color: #475569; background: #F1F5F9; border-radius: 6px; padding: 2px 8px;"));
            header->addWidget(position, 0, Qt::AlignTop);
        }
        cardLayout->addLayout(header);
        // A notification without text still gets its box, with an empty string in it.
        QLabel* text = sourcesViewerTextLabel(source.text.value_or(QString()), 14, false, card);
        text->setObjectName(QStringLiteral("entry_sources_notification_text"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setStyleSheet(QStringLiteral("background: #F8FAFC; border-radius: 8px; padding: 10px;"));
        cardLayout->addWidget(text);
        list->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay at the top at their own size instead of
    // spreading out.
    list->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

// Ignores an index out of range, which lets callers step by one without checking. With three
// photos, Right on the last one (index 2) asks for 3 and nothing changes. Without a photo tab
// _photoPages is null and the call does nothing.
void EntrySourcesViewer::showPhoto(int index) {
    if (!_photoPages || index < 0 || index >= _photoPages->count()) return;
    _photo = index;
    _photoPages->setCurrentIndex(index);
    if (_pageCounter) _pageCounter->setText(entry_sources::pageCounter(index, _photoPages->count()));
}

// Changes only the tab bar; its currentChanged signal then switches the body.
void EntrySourcesViewer::showTab(int index) {
    if (_tabs) _tabs->setCurrentIndex(index);
}

// Returns null for an index out of range, which includes every index when there are no photos.
ExpenseImageViewerPage* EntrySourcesViewer::photoPage(int index) const {
    return index >= 0 && index < _pages.size() ? _pages[index] : nullptr;
}

// Emits closed while the widget is still open, since a viewer made by open is deleted by closing.
// Calling close() directly skips the signal.
void EntrySourcesViewer::closeViewer() {
    Q_EMIT closed();
    close();
}

// The keys handled here stop at the viewer; others go to QWidget, which ignores them so that they
// can reach the parent.
void EntrySourcesViewer::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape: closeViewer(); return;
    case Qt::Key_Left: showPhoto(_photo - 1); return;
    case Qt::Key_Right: showPhoto(_photo + 1); return;
    default: QWidget::keyPressEvent(event);
    }
}

// Hands the watched widget's events to followWindowResize, with null for an object that is not a
// widget. The base result is returned, so the event still reaches its target.
bool EntrySourcesViewer::eventFilter(QObject* watched, QEvent* event) {
    followWindowResize(this, qobject_cast<QWidget*>(watched), event->type());
    return QWidget::eventFilter(watched, event);
}

// A plain QWidget subclass does not fill its own background as a child, so without this the window
// underneath would show through.
void EntrySourcesViewer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

}  // namespace quillet
