/*
 * Shows the photo strip of one expense row and keeps it in step with the expense and the list's
 * data version. refresh() is the centre: the first event loop turn, setExpense() and each version
 * change lead to it, and it starts a load only when the reload key differs from the last one. The
 * load runs as a detached coroutine that hands its result back through _load, after which render()
 * rebuilds the tiles. _generation ties a result to the request it belongs to, so an overtaken load
 * changes nothing.
 */
#include "features/expense_image/presentation/widgets/expense_list_image_thumb.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "features/expense_image/presentation/widgets/expense_image_tile.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "features/expense_image/presentation/widgets/expense_list_image_pages.h"
#include "features/expense/presentation/widgets/expense_list_data_version.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QTimer>

namespace quillet {

namespace {
const QString kExpenseListImageThumbTag = QStringLiteral("ExpenseImage");
}

ExpenseListImageThumb::ExpenseListImageThumb(ProviderContainer& container, Expense expense,
                                             std::optional<QString> groupId, int leftInset, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _expense(std::move(expense)),
      _groupId(std::move(groupId)),
      _leftInset(leftInset),
      _row(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("expenseListImageThumb"));
    _row->setContentsMargins(_leftInset, kTopGap, 0, 0);
    _row->setSpacing(kTileGap);
    _row->addStretch(1);
    // Stays hidden until render() has at least one tile to show, so an expense without pictures
    // takes no room in its row.
    setVisible(false);
    // The first load once the owner has placed the strip in its row.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void ExpenseListImageThumb::setExpense(Expense expense) {
    _expense = std::move(expense);
    refresh();
}

void ExpenseListImageThumb::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchVersion();
}

// Subscribes once, to the nearest source: the carrier found from the parent if there is one,
// otherwise the container's provider. _watching is never cleared, so the source chosen on the
// first call stays for the strip's lifetime.
void ExpenseListImageThumb::watchVersion() {
    if (_watching) return;
    _watching = true;
    if (ExpenseListDataVersion* carrier = ExpenseListDataVersion::of(parentWidget())) {
        connect(carrier, &ExpenseListDataVersion::dataVersionChanged, this, [this](int) { refresh(); });
    } else {
        _versionSubscription = _container.listen(expenseDataVersionProvider, this, [this](int) { refresh(); });
    }
}

void ExpenseListImageThumb::refresh() {
    // A strip without pictures stays hidden, yet must hear of new ones.
    if (parentWidget()) watchVersion();
    if (!ExpenseListImageLoader::previewEnabled(_container)) {
        _load.reset();
        render();
        return;
    }
    // The version is read from the same place watchVersion() prefers, the carrier before the
    // provider, so that the key moves together with the signal that led here.
    const std::optional<int> carried = ExpenseListDataVersion::maybeOf(parentWidget());
    const int version = carried ? *carried : _container.read(expenseDataVersionProvider);
    const QString key = ExpenseListImageLoader::reloadKey(_expense, version);
    if (key == _lastKey) return;
    // Stored before the load ends, so a second refresh() with the same key does not start another
    // load while this one runs.
    _lastKey = key;
    const int generation = ++_generation;
    _loading = true;
    ++_loads;
    QPointer<ExpenseListImageThumb> self(this);
    // The lambda captures nothing and takes all it needs as parameters: those are kept in the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension. The container goes in by reference and has to outlive the load.
    fireAndForget([](QPointer<ExpenseListImageThumb> strip, ProviderContainer& container, Expense expense,
                     std::optional<QString> groupId, int asked) -> QCoro::Task<void> {
        std::optional<ExpenseListImageLoad> loaded;
        try {
            loaded = co_await ExpenseListImageLoader::load(container, expense, groupId);
        } catch (...) {
            log::warning(kExpenseListImageThumbTag, QStringLiteral("strip not loaded: ") + describeException(std::current_exception()));
        }
        // The strip may be gone by now, or a newer load may have begun. If load 1 ends after load
        // 2 was started, _generation is 2, so load 1 leaves without touching _loading, which still
        // stands for load 2.
        if (!strip || strip->_generation != asked) co_return;
        strip->_loading = false;
        // A failed reload keeps the previous strip.
        if (loaded) strip->_load = std::move(loaded);
        strip->render();
        Q_EMIT strip->loadFinished();
    }(self, _container, _expense, _groupId, generation), kExpenseListImageThumbTag);
}

void ExpenseListImageThumb::render() {
    // Deletion waits for the event loop, so a tile that is still handling an event is not
    // destroyed under its own feet.
    for (ExpenseImageTile* tile : std::as_const(_tiles)) tile->deleteLater();
    _tiles.clear();
    if (!_load || _load->tiles.isEmpty() || !ExpenseListImageLoader::previewEnabled(_container)) {
        setVisible(false);
        return;
    }
    for (int i = 0; i < _load->tiles.size(); ++i) {
        auto* tile = new ExpenseImageTile(QSize(kTileSize, kTileSize), 8, this);
        tile->setObjectName(QStringLiteral("expenseListImageTile"));
        tile->loadFile(_load->tiles[i].path, kDecodeWidth);
        connect(tile, &ExpenseImageTile::clicked, this, [this, i] { openViewer(i); });
        // Index i keeps the tiles in load order and ahead of the stretch added in the constructor,
        // which pushes them to the left.
        _row->insertWidget(i, tile);
        _tiles << tile;
    }
    // With 5 images in all and 3 tiles, the last tile is marked with 2 more. _tiles.last() is
    // valid because an empty tile list has already returned above.
    const int more = _load->total - int(_tiles.size());
    if (more > 0) _tiles.last()->setMoreCount(more);
    if (_expense.isExcludedFromBudget) {
        // The widget owns its effect and deletes the former one when another, or null, is set, so
        // repeated renders do not pile them up.
        auto* dimmed = new QGraphicsOpacityEffect(this);
        dimmed->setOpacity(0.35);
        setGraphicsEffect(dimmed);
    } else {
        setGraphicsEffect(nullptr);
    }
    setVisible(true);
}

void ExpenseListImageThumb::openViewer(int tileIndex) {
    if (!_load) return;
    _viewer = openExpenseListImageViewer(_container, this, _expense, _groupId, *_load, tileIndex);
}

}  // namespace quillet
