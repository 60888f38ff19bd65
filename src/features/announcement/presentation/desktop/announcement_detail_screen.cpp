/*
 * Shows one post in full, either handed over in the route's arguments or fetched by its slug. A
 * stack holds a loading, a not-found and a content page, and showPost fills the last one whenever
 * a different post arrives. Showing a post also queues its side effects for a later turn of the
 * event loop: the analytics entry with the view count, then the seen mark with the refresh of what
 * depends on it. Sets of revision keys keep these from repeating within one screen.
 */
#include "features/announcement/presentation/desktop/announcement_detail_screen.h"

#include "base/fire_and_forget.h"
#include "features/announcement/domain/announcement_providers.h"
#include "features/announcement/presentation/desktop/announcement_list_screen.h"
#include "features/announcement/presentation/widgets/announcement_action_resolver.h"
#include "features/announcement/presentation/widgets/announcement_style.h"
#include "l10n/app_language.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/centred_scroll_column.h"
#include "widgets/network_image_view.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

constexpr int kDetailColumnWidth = 720;
constexpr int kDetailImageMaxHeight = 360;

const QStringList kKnownDetailSources{QStringLiteral("board"),       QStringLiteral("dashboard_banner"),
                                      QStringLiteral("startup_popup"), QStringLiteral("detail"),
                                      QStringLiteral("route_extra"), QStringLiteral("deep_link"),
                                      QStringLiteral("unknown")};

}  // namespace

// Missing arguments do no harm at this point: the slug and the source become empty texts, and a
// "post" value of another type leaves _handedPost empty.
AnnouncementDetailScreen::AnnouncementDetailScreen(ProviderContainer& container, const QVariantMap& arguments, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _slug(arguments.value(QStringLiteral("slug")).toString()),
      _handedPost(AppContentPost::fromVariant(arguments.value(QStringLiteral("post")))),
      _sourceSurface(arguments.value(QStringLiteral("sourceSurface")).toString()) {
    setObjectName(QStringLiteral("AnnouncementDetailScreen"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 0);
    layout->setSpacing(12);
    layout->addWidget(new PageHeader(AnnouncementListScreen::titleText(), this));

    auto* body = new QWidget(this);
    _stack = new QStackedLayout(body);
    _loadingPage = new QWidget(body);
    auto* loadingBox = new QVBoxLayout(_loadingPage);
    auto* spinner = new ProgressSpinner(36, _loadingPage);
    spinner->setObjectName(QStringLiteral("announcementDetailLoading"));
    loadingBox->addWidget(spinner, 0, Qt::AlignCenter);
    _stack->addWidget(_loadingPage);

    _notFoundPage = new QWidget(body);
    _notFoundPage->setObjectName(QStringLiteral("announcementNotFound"));
    auto* notFound = new QVBoxLayout(_notFoundPage);
    notFound->addStretch(1);
    auto* megaphone = new QLabel(IconFont::glyph(QStringLiteral("campaign")), _notFoundPage);
    megaphone->setFont(IconFont::font(48));
    megaphone->setAlignment(Qt::AlignCenter);
    megaphone->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::of(this).textHint)));
    notFound->addWidget(megaphone);
    QLabel* missing = plainLabel(tr3(QStringLiteral("공지 내용을 찾을 수 없어요."), QStringLiteral("お知らせを見つけられませんでした。"),
                                     QStringLiteral("We couldn't find this notice.")),
                                 QStringLiteral("announcementNotFoundText"), _notFoundPage, 15);
    missing->setAlignment(Qt::AlignCenter);
    notFound->addWidget(missing);
    notFound->addStretch(2);
    _stack->addWidget(_notFoundPage);

    _contentPage = new QWidget(body);
    auto* contentBox = new QVBoxLayout(_contentPage);
    contentBox->setContentsMargins(0, 0, 0, 0);
    _column = addCentredScrollColumn(contentBox, kDetailColumnWidth, QMargins(0, 8, 0, 32), QStringLiteral("announcementDetailColumn"));
    _column->setSpacing(12);
    _stack->addWidget(_contentPage);
    layout->addWidget(body, 1);

    // A handed post is shown as it is: nothing is fetched or watched, so later changes of the post
    // do not reach this screen.
    if (_handedPost) {
        showPost(*_handedPost);
        return;
    }
    _stack->setCurrentWidget(_loadingPage);
    // Firing immediately lets a value the provider already holds replace the loading page within
    // the constructor. The pages and _column must therefore exist before this call.
    _detailWatch = container.listen(
        announcementDetailProvider(_slug), this,
        [this](const AsyncValue<std::optional<AppContentPost>>& detail) {
            // Loading changes nothing on screen, so a post already shown stays visible during a
            // reload.
            if (detail.isLoading) return;
            // There are two layers: the async value may have failed or hold nothing, and the
            // optional inside it may be empty. All of these end on the not-found page; past them,
            // both layers can be unwrapped.
            if (detail.hasError() || !detail.hasValue() || !detail->has_value()) {
                showNotFound();
                return;
            }
            showPost(**detail);
        },
        /*fireImmediately=*/true);
}

// The callback captures this, so the watch ends before the members it uses are destroyed.
AnnouncementDetailScreen::~AnnouncementDetailScreen() { _detailWatch.cancel(); }

bool AnnouncementDetailScreen::isShowingNotFound() const { return _stack->currentWidget() == _notFoundPage; }

// Limits what analytics receives to the listed names: "board" passes unchanged, while an empty or
// unlisted route argument is reported as "unknown".
QString AnnouncementDetailScreen::safeSourceSurface(const QString& surface) {
    return kKnownDetailSources.contains(surface) ? surface : QStringLiteral("unknown");
}

void AnnouncementDetailScreen::showNotFound() { _stack->setCurrentWidget(_notFoundPage); }

void AnnouncementDetailScreen::showPost(const AppContentPost& post) {
    // Both calls come before the comparison below, as they have their own guards by revision and
    // do not depend on whether the page is rebuilt.
    logDetailViewedIfNeeded(post);
    markDetailSeenIfNeeded(post);
    // The same post delivered again keeps its widgets; just the page is switched, which matters
    // when the not-found page was showing in between.
    if (_shown && *_shown == post) {
        _stack->setCurrentWidget(_contentPage);
        return;
    }
    _shown = post;
    QWidget* column = _column->parentWidget();
    while (QLayoutItem* item = _column->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    // The old button is already due for deletion, and a post without a button must not leave a
    // pointer to it behind.
    _actionButton = nullptr;

    auto* chipRow = new QHBoxLayout;
    chipRow->addWidget(announcementKindChip(post.kind, QStringLiteral("announcementDetailChip"), column));
    chipRow->addStretch(1);
    _column->addLayout(chipRow);
    _column->addWidget(plainLabel(post.title, QStringLiteral("announcementDetailTitle"), column, 24, QFont::ExtraBold));
    if (post.summary) {
        QLabel* summary = plainLabel(*post.summary, QStringLiteral("announcementDetailSummary"), column, 15);
        summary->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::of(this).textSecondary)));
        _column->addWidget(summary);
    }
    // The view is created even without an image and then hidden, so _image points to a view of the
    // current column after each rebuild.
    _image = new NetworkImageView(kDetailImageMaxHeight, /*showsProgress=*/false, column);
    _image->setObjectName(QStringLiteral("announcementDetailImage"));
    _image->setCornerRadius(14);
    _column->addWidget(_image);
    if (post.imageUrl) _image->setAddress(*post.imageUrl);
    else _image->hide();
    // The body wins, then the summary; with neither, no text widget is added.
    const QString text = post.body.value_or(post.summary.value_or(QString()));
    if (!text.isEmpty()) _column->addWidget(plainLabel(text, QStringLiteral("announcementDetailBody"), column, 15));
    // Only these two types lead somewhere from here. For detail and none no button is made, and
    // _actionButton stays null.
    if (post.action.type == AppContentActionType::internal || post.action.type == AppContentActionType::external) {
        _actionButton = new QPushButton(announcementCtaText(post.ctaLabel), column);
        _actionButton->setObjectName(QStringLiteral("announcementDetailAction"));
        _actionButton->setCursor(Qt::PointingHandCursor);
        _actionButton->setMinimumHeight(44);
        _actionButton->setIcon(IconFont::icon(QStringLiteral("open_in_new"), Qt::white, 18));
        _actionButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px; "
                                                    "font-size: 15px; font-weight: 600; padding: 0 16px; }")
                                         .arg(AppColors::primary.name()));
        // The post is captured by value, so a click acts on the post this button was built for.
        connect(_actionButton, &QPushButton::clicked, this, [this, post] {
            fireAndForget(AnnouncementActionResolver::open(this, _container, post, QStringLiteral("detail"),
                                                           QStringLiteral("detail_cta_tap")),
                          QStringLiteral("AnnouncementDetailScreen.action"));
        });
        _column->addSpacing(8);
        _column->addWidget(_actionButton);
    }
    _column->addStretch(1);
    _stack->setCurrentWidget(_contentPage);
}

void AnnouncementDetailScreen::markDetailSeenIfNeeded(const AppContentPost& post) {
    const QString key = post.revisionKey();
    if (_markedSeen.contains(key)) return;
    // Entered before the work is queued, so a second call in the same turn queues nothing. The key
    // holds the revision: after "a:1", a delivery of "a:2" is marked again.
    _markedSeen.insert(key);
    // After this turn, and only while the screen is still there.
    QMetaObject::invokeMethod(
        this,
        [this, post] {
            // The store is written before the providers are invalidated, so that a recomputation
            // finds the post already marked.
            _container.read(announcementSeenStoreProvider)->markDetailSeen(post);
            _container.invalidate(announcementMenuBadgeProvider);
            // Under the other policies, reading the detail does not affect the banner, so its
            // provider is left alone.
            if (post.bannerVisibilityPolicy == AppContentBannerVisibilityPolicy::hideAfterDetail)
                _container.invalidate(dashboardAnnouncementBannerProvider);
        },
        Qt::QueuedConnection);
}

void AnnouncementDetailScreen::logDetailViewedIfNeeded(const AppContentPost& post) {
    const QString key = post.revisionKey();
    if (_loggedViews.contains(key)) return;
    _loggedViews.insert(key);
    // Queued with this as context, so the call is dropped if the screen is destroyed first.
    // showPost queues it ahead of the seen mark, and it runs in that order.
    QMetaObject::invokeMethod(
        this,
        [this, post] {
            AnalyticsService::instance().logAppContentDetailViewed(
                AppContentRef{post.id, post.slug, wireOf(post.kind), QStringLiteral("detail"), post.displayRevision},
                safeSourceSurface(_sourceSurface));
            incrementViewCountIfNeeded(post);
        },
        Qt::QueuedConnection);
}

void AnnouncementDetailScreen::incrementViewCountIfNeeded(const AppContentPost& post) {
    // The set comes from the container and is shared, so it outlasts this screen: opening the same
    // post again does not count it twice.
    const std::shared_ptr<QSet<QString>> counted = _container.read(announcementViewCountedSessionProvider);
    // Counted by id alone, unlike the log and the seen mark: a new revision of a post is logged
    // again but not counted again.
    if (counted->contains(post.id)) return;
    // Entered before the request is sent, so a failed request is not repeated while the set lives.
    counted->insert(post.id);
    auto repository = _container.read(announcementRepositoryProvider);
    // The coroutine takes its values as parameters, which are kept in its frame; captures would
    // vanish with the temporary lambda at the first suspension. The shared pointer also keeps the
    // repository alive if the screen closes meanwhile.
    fireAndForget(
        [](std::shared_ptr<AnnouncementRepository> repository, QString id) -> QCoro::Task<> {
            QCoro::Task<void> counting = repository->incrementViewCount(std::move(id));
            co_await std::move(counting);
        }(std::move(repository), post.id),
        QStringLiteral("AnnouncementDetailScreen.viewCount"));
}

}  // namespace quillet
