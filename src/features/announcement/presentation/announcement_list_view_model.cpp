/*
 * Loads the board's posts and turns intents into state changes announced by stateChanged.
 * Construction sends the first load; load raises a generation number and starts the loadBoard
 * coroutine, which builds the request, fetches and hands the result to settle. That reports to
 * analytics, fills the board cache on success and sets the error, empty or loaded state. Marking a
 * post read goes to the seen store first and then to the list on show.
 */
#include "features/announcement/presentation/announcement_list_view_model.h"

#include "base/fire_and_forget.h"
#include "features/announcement/domain/announcement_providers.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace quillet {

namespace {

const QString kBoardSurface = QStringLiteral("board");

QCoro::Task<void> loadBoard(QPointer<AnnouncementListViewModel> self, ProviderContainer& container, int generation,
                            std::function<bool(int)> current,
                            std::function<void(Result<QList<AppContentPost>>)> settle) {
    auto repository = container.read(announcementRepositoryProvider);
    QCoro::Task<AppContentRequest> pendingRequest =
        readAppContentRequest(container, kAnnouncementBoardLimit, AppContentSurface::board);
    AppContentRequest request = co_await std::move(pendingRequest);
    // During a wait the view model may be destroyed or start another load, so this is tested after
    // each of the two waits before going on.
    if (!self || !current(generation)) co_return;
    QCoro::Task<Result<QList<AppContentPost>>> fetch = repository->fetchContent(std::move(request));
    Result<QList<AppContentPost>> result = co_await std::move(fetch);
    if (!self || !current(generation)) co_return;
    settle(std::move(result));
}

}  // namespace

AnnouncementListViewModel::AnnouncementListViewModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), _container(container) {
    send(LoadAnnouncements{});
}

void AnnouncementListViewModel::send(const AnnouncementListIntent& intent) {
    if (const auto* read = std::get_if<MarkAnnouncementRead>(&intent)) {
        markRead(read->post);
        return;
    }
    load();  // a first load and a refresh do the same
}

void AnnouncementListViewModel::load() {
    setState(AnnouncementListLoading{});
    // Loads overlap instead of cancelling each other: if load 2 starts while load 1 waits, the
    // number is 2 and load 1 ends without settling.
    const int generation = ++_loadGeneration;
    QPointer<AnnouncementListViewModel> self(this);
    const auto current = [self](int asked) { return self && self->_loadGeneration == asked; };
    const auto settle = [self](Result<QList<AppContentPost>> result) {
        AnalyticsService& analytics = AnalyticsService::instance();
        // A failure leaves the board cache as it was.
        if (result.isFailure()) {
            analytics.logAppContentLoadResult(kBoardSurface, false, {}, {}, {}, {}, result.message());
            self->setState(AnnouncementListError{result.message()});
            return;
        }
        const QList<AppContentPost> posts = result.value();
        const int count = int(posts.size());
        analytics.logAppContentLoadResult(kBoardSurface, true, count, count, count);
        // Done before the empty case returns, so a board that loaded without posts is cached as an
        // empty list and not as nullopt.
        self->_container.setState(announcementBoardCacheProvider, std::optional<QList<AppContentPost>>(posts));
        if (posts.isEmpty()) {
            self->setState(AnnouncementListEmpty{});
            return;
        }
        const std::shared_ptr<AnnouncementSeenStore> store = self->_container.read(announcementSeenStoreProvider);
        QSet<QString> newIds;
        for (const AppContentPost& post : posts)
            if (store->isBadgeVisible(post)) newIds.insert(post.id);
        self->setState(AnnouncementListLoaded(posts, newIds));
    };
    fireAndForget(loadBoard(self, _container, generation, current, settle), QStringLiteral("AnnouncementListViewModel._load"));
}

void AnnouncementListViewModel::markRead(const AppContentPost& post) {
    _container.read(announcementSeenStoreProvider)->markDetailSeen(post);
    // In the other states there is no dot to take off; a load still under way asks the store for
    // each post when it settles.
    if (const auto* loaded = std::get_if<AnnouncementListLoaded>(&_state)) {
        // The state is read-only, so a changed copy replaces it. If the id had no dot, the new
        // state equals the old one and setState stays silent.
        QSet<QString> ids = loaded->newPostIds();
        ids.remove(post.id);
        setState(AnnouncementListLoaded(loaded->items(), ids));
    }
    _container.invalidate(announcementMenuBadgeProvider);
}

void AnnouncementListViewModel::setState(AnnouncementListUiState state) {
    // Equal states send no signal. The first load sets loading over the initial loading, so
    // construction emits nothing.
    if (state == _state) return;
    _state = std::move(state);
    Q_EMIT stateChanged();
}

const AutoDisposeProvider<AnnouncementListViewModel> announcementListViewModelProvider{
    [](Ref& ref) { return std::make_shared<AnnouncementListViewModel>(ref.container()); },
    QStringLiteral("announcementListViewModelProvider")};

}  // namespace quillet
