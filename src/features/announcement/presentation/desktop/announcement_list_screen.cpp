/*
 * Builds the notice board as a stack of four pages (loading, empty, error, list) and shows the one
 * that matches the view model's state. Control runs one way: the refresh paths and row clicks send
 * intents to the view model, its stateChanged signal comes back, and render() rebuilds the rows
 * from scratch and switches the page. The pages must exist before the first render(), because it
 * uses their pointers unchecked. Opening a row marks the post as read, logs the tap and pushes the
 * detail route with the post attached.
 */
#include "features/announcement/presentation/desktop/announcement_list_screen.h"

#include "core/router/navigator.h"
#include "features/announcement/presentation/announcement_list_view_model.h"
#include "features/announcement/presentation/widgets/announcement_action_resolver.h"
#include "features/announcement/presentation/widgets/announcement_list_item.h"
#include "l10n/app_language.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/centred_scroll_column.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"
#include "widgets/refresh_tool_button.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillet {

namespace {

constexpr int kBoardColumnWidth = 720;
constexpr int kBoardRowGap = 8;

// The glyph is text that only this icon font draws as a symbol, so the label needs both the glyph
// and the font.
QLabel* announcementBoardIcon(const QString& name, const QColor& colour, QWidget* parent) {
    auto* icon = new QLabel(IconFont::glyph(name), parent);
    icon->setFont(IconFont::font(48));
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(colour)));
    return icon;
}

}  // namespace

QString AnnouncementListScreen::titleText() {
    return tr3(QStringLiteral("공지·이벤트"), QStringLiteral("お知らせ・イベント"), QStringLiteral("Notices & Events"));
}

// Only this one code is turned into a sentence; every other message reaches the screen exactly as
// the state carries it.
QString AnnouncementListScreen::errorText(const QString& message) {
    if (message == QLatin1String("announcement_load_failed"))
        return tr3(QStringLiteral("공지사항을 불러오지 못했어요."), QStringLiteral("お知らせを読み込めませんでした。"),
                   QStringLiteral("Couldn't load notices."));
    return message;
}

AnnouncementListScreen::AnnouncementListScreen(ProviderContainer& container, Navigator* navigator, QWidget* parent)
    : QWidget(parent), _container(container), _navigator(navigator) {
    setObjectName(QStringLiteral("AnnouncementListScreen"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    // Lets the board take keyboard focus by click or Tab, so that F5 can arrive at
    // keyPressEvent().
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 0);
    layout->setSpacing(12);

    auto* header = new PageHeader(titleText(), this);
    QToolButton* refreshButton = refreshToolButton(QStringLiteral("announcementRefreshButton"), header);
    connect(refreshButton, &QToolButton::clicked, this, &AnnouncementListScreen::refresh);
    header->addAction(refreshButton);
    layout->addWidget(header);

    auto* body = new QWidget(this);
    _stack = new QStackedLayout(body);
    _loadingPage = new QWidget(body);
    auto* loadingBox = new QVBoxLayout(_loadingPage);
    auto* spinner = new ProgressSpinner(36, _loadingPage);
    spinner->setObjectName(QStringLiteral("announcementLoading"));
    loadingBox->addWidget(spinner, 0, Qt::AlignCenter);
    _stack->addWidget(_loadingPage);
    // The page is created with the screen as parent; adding it to the stack moves it under the
    // body widget.
    _emptyPage = buildEmptyState();
    _stack->addWidget(_emptyPage);
    _errorPage = buildErrorState();
    _stack->addWidget(_errorPage);
    _listPage = new QWidget(body);
    auto* listBox = new QVBoxLayout(_listPage);
    listBox->setContentsMargins(0, 0, 0, 0);
    _rowsColumn = addCentredScrollColumn(listBox, kBoardColumnWidth, QMargins(0, 4, 0, 24), QStringLiteral("announcementRows"));
    _rowsColumn->setSpacing(kBoardRowGap);
    _rowsColumn->addStretch(1);  // rows go above it
    _stack->addWidget(_listPage);
    layout->addWidget(body, 1);

    // The listener keeps the view model; it goes when the board closes.
    _viewModelWatch = container.listen(announcementListViewModelProvider, this,
                                       [](const std::shared_ptr<AnnouncementListViewModel>&) {});
    // Read after the listen, so the view model is already being kept when its pointer is taken.
    _viewModel = container.read(announcementListViewModelProvider);
    // With the screen as context object, the connection ends when the screen is destroyed.
    connect(_viewModel.get(), &AnnouncementListViewModel::stateChanged, this, [this] { render(_viewModel->state()); });
    // The signal reports later changes only, so the state already present has to be drawn here.
    render(_viewModel->state());
}

AnnouncementListScreen::~AnnouncementListScreen() {
    // The screen's own share is dropped first and the listen second; after that nothing here holds
    // the view model.
    _viewModel.reset();
    _viewModelWatch.cancel();
}

QWidget* AnnouncementListScreen::buildEmptyState() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("announcementEmptyState"));
    auto* column = new QVBoxLayout(page);
    // The stretch of 1 here and 2 at the end place the block above the middle: of 300 spare
    // pixels, 100 go above it and 200 below.
    column->addStretch(1);
    column->addWidget(announcementBoardIcon(QStringLiteral("campaign"), AppColors::of(this).textHint, page));
    QLabel* heading = plainLabel(tr3(QStringLiteral("새 공지가 없어요"), QStringLiteral("新しいお知らせはありません"), QStringLiteral("No notices yet")),
                                 QStringLiteral("announcementEmptyHeading"), page, 17, QFont::Bold);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel* line = mutedLabel(tr3(QStringLiteral("새로운 소식이 생기면 여기에서 확인할 수 있어요."),
                                  QStringLiteral("新しい情報やイベントはこちらで確認できます。"),
                                  QStringLiteral("New updates and events will appear here.")),
                              QStringLiteral("announcementEmptyLine"), page);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    column->addStretch(2);
    return page;
}

QWidget* AnnouncementListScreen::buildErrorState() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("announcementErrorState"));
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(announcementBoardIcon(QStringLiteral("error_outline"), AppColors::danger, page));
    // Stays empty until render() fills it from an error state, which is why the pointer is kept as
    // a member.
    _errorMessage = plainLabel(QString(), QStringLiteral("announcementErrorMessage"), page, 15);
    _errorMessage->setAlignment(Qt::AlignCenter);
    column->addWidget(_errorMessage);
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), page);
    retry->setObjectName(QStringLiteral("announcementRetryButton"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setMinimumHeight(40);
    retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px; "
                                        "font-weight: 600; padding: 0 24px; }")
                             .arg(AppColors::primary.name()));
    connect(retry, &QPushButton::clicked, this, &AnnouncementListScreen::refresh);
    column->addSpacing(12);
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(2);
    return page;
}

// Returns nothing to wait for: the outcome arrives through stateChanged and is drawn by render().
void AnnouncementListScreen::refresh() { _viewModel->send(RefreshAnnouncements{}); }

// F5 is used up here; other keys go to the base class, which leaves them unhandled so that they
// can travel on to the parent.
void AnnouncementListScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Every state change discards all rows, even when the new state holds the same posts, so row
// pointers taken from rows() must not be kept across a change.
void AnnouncementListScreen::render(const AnnouncementListUiState& state) {
    for (AnnouncementListItem* row : _rows) {
        // Deletion waits for the event loop, and until then the old rows remain in the layout;
        // hidden, they take up no space beside the new ones.
        row->hide();
        row->deleteLater();  // a row may be rebuilt from inside its own click
    }
    _rows.clear();
    if (std::holds_alternative<AnnouncementListLoading>(state)) {
        _stack->setCurrentWidget(_loadingPage);
    } else if (std::holds_alternative<AnnouncementListEmpty>(state)) {
        _stack->setCurrentWidget(_emptyPage);
    } else if (const auto* error = std::get_if<AnnouncementListError>(&state)) {
        _errorMessage->setText(errorText(error->message));
        _stack->setCurrentWidget(_errorPage);
    } else {
        // The last alternative left after the three tests. A further state type added to the
        // variant would make this std::get throw unless it gets a branch of its own.
        const auto& loaded = std::get<AnnouncementListLoaded>(state);
        // The widget that holds the column's layout, so each row starts out with its final parent.
        QWidget* column = _rowsColumn->parentWidget();
        int position = 0;
        for (const AppContentPost& post : loaded.items()) {
            auto* row = new AnnouncementListItem(post, position, loaded.newPostIds().contains(post.id), column);
            connect(row, &QAbstractButton::clicked, this, [this, row] { openRow(row); });
            // Inserting by index keeps the order of the posts and leaves the stretch below them:
            // three posts take indexes 0, 1 and 2, the same numbers the rows carry as their
            // position.
            _rowsColumn->insertWidget(position++, row);
            _rows.push_back(row);
        }
        _stack->setCurrentWidget(_listPage);
    }
}

void AnnouncementListScreen::openRow(AnnouncementListItem* row) {
    // Copied before anything is sent: marking the post as read can change the state, and render()
    // then schedules this very row for deletion.
    const AppContentPost post = row->post();
    const int position = row->position();
    _viewModel->send(MarkAnnouncementRead{post});
    const QString surface = QStringLiteral("board");
    // The position is logged counting from zero, so the top row reports 0.
    AnalyticsService::instance().logAppContentAction(
        AppContentRef{post.id, post.slug, wireOf(post.kind), surface, post.displayRevision}, QStringLiteral("list_item_tap"),
        wireOf(AppContentActionType::detail), std::nullopt, QStringLiteral("announcement_detail"),
        QStringLiteral("navigate_detail"), position);
    // A navigator given to the constructor wins over the one found around the screen. If neither
    // exists, the post is still marked and logged, but no page opens.
    Navigator* navigator = _navigator ? _navigator : Navigator::of(this);
    if (navigator) navigator->push(AnnouncementActionResolver::detailRoute(post, surface), post.toVariant());
}

}  // namespace quillet
