/*
 * Keeps a strip of small pictures for each measured expense row, paints it and turns a click on a
 * tile into an open viewer. Measuring a row through extraHeight is what starts a load; the result
 * lands in _strips, and stripsChanged then tells the outside that row heights may differ.
 * Painting, hit testing and opening all go through shownStrip, so they agree on whether a row has
 * a strip.
 */
#include "features/expense_image/presentation/widgets/expense_list_image_strips.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "features/expense_image/data/expense_image_decoder.h"
#include "features/expense_image/presentation/widgets/expense_image_tile.h"
#include "features/expense_image/presentation/widgets/expense_list_image_pages.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace quillet {

namespace {
const QString kExpenseListImageStripsTag = QStringLiteral("ExpenseImage");
}

ExpenseListImageStrips::ExpenseListImageStrips(ProviderContainer& container, std::optional<QString> groupId, QObject* parent)
    : QObject(parent), _container(container), _groupId(std::move(groupId)) {
    // The keys carry the version: rows measured after a change load afresh.
    _container.listen(expenseDataVersionProvider, this, [this](int) { announce(); });
}

// The id wins, then the cloud id, then the image path; expenses with none of them share the empty
// key.
QString ExpenseListImageStrips::rowKey(const Expense& expense) {
    if (expense.id) return QString::number(*expense.id);
    return expense.cloudId.value_or(expense.imagePath.value_or(QString()));
}

// Null until a load has succeeded with at least one image. The result points into _strips, so use
// it before that container changes.
const ExpenseListImageStrips::Strip* ExpenseListImageStrips::shownStrip(const Expense& expense) const {
    auto found = _strips.constFind(rowKey(expense));
    if (found == _strips.constEnd() || !found->load || found->images.isEmpty()) return nullptr;
    return &*found;
}

bool ExpenseListImageStrips::isLoading() const {
    for (const Strip& strip : _strips)
        if (strip.loading) return true;
    return false;
}

int ExpenseListImageStrips::extraHeight(const Expense& expense) {
    if (!ExpenseListImageLoader::previewEnabled(_container)) return 0;
    const QString key = ExpenseListImageLoader::reloadKey(expense, _container.read(expenseDataVersionProvider));
    Strip& strip = _strips[rowKey(expense)];
    // startLoad stores the key at once, so measuring the row again while the load runs, or after
    // it failed, starts no second load until the key changes.
    if (strip.key != key) startLoad(expense, key);
    // During a reload the previous strip still counts, so the row keeps its height.
    return shownStrip(expense) ? kTopGap + kTileSize + kBottomGap : 0;
}

void ExpenseListImageStrips::startLoad(const Expense& expense, const QString& key) {
    Strip& strip = _strips[rowKey(expense)];
    strip.key = key;
    strip.loading = true;
    QPointer<ExpenseListImageStrips> self(this);
    // The data goes in as parameters, which the coroutine frame keeps; captures would die with
    // this temporary lambda. The container is passed by reference and must outlive the load.
    fireAndForget([](QPointer<ExpenseListImageStrips> strips, ProviderContainer& container, Expense row,
                     std::optional<QString> groupId, QString asked) -> QCoro::Task<void> {
        std::optional<ExpenseListImageLoad> loaded;
        try {
            loaded = co_await ExpenseListImageLoader::load(container, row, groupId);
        } catch (...) {
            log::warning(kExpenseListImageStripsTag, QStringLiteral("strip not loaded: ") + describeException(std::current_exception()));
        }
        QList<QImage> images;
        if (loaded) {
            for (const ExpenseListImageLoad::Tile& tile : loaded->tiles) {
                QImage image = co_await ExpenseImageDecoder::decodeAtWidthOnWorker(tile.path, kDecodeWidth);
                // Added whatever the decoder returned, so images[i] stays in step with tiles[i]
                // and a tile index from tileAt fits the load.
                images << image;
            }
        }
        if (!strips) co_return;
        auto found = strips->_strips.find(rowKey(row));
        // The row may have been asked for again meanwhile: if key A was asked and then B, the
        // answer for A is dropped and the loading flag is left to B's load.
        if (found == strips->_strips.end() || found->key != asked) co_return;
        found->loading = false;
        // A failed reload keeps the previous strip.
        if (loaded) {
            found->load = std::move(loaded);
            found->images = std::move(images);
        }
        strips->announce();
    }(self, _container, expense, _groupId, key), kExpenseListImageStripsTag);
}

void ExpenseListImageStrips::announce() {
    // One relayout for the strips that arrive together.
    if (_announcing) return;
    _announcing = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal, so an announce made from a slot schedules another round
        // instead of being swallowed.
        _announcing = false;
        Q_EMIT stripsChanged();
    });
}

void ExpenseListImageStrips::paint(QPainter& painter, const QRect& area, const Expense& expense, int leftInset) const {
    const Strip* strip = shownStrip(expense);
    if (!strip) return;
    painter.save();
    if (expense.isExcludedFromBudget) painter.setOpacity(0.35);
    const int shown = int(strip->images.size());
    // With a total of 7 and 4 images this is 3, which goes to the last tile; the others get 0.
    const int more = strip->load->total - shown;
    for (int i = 0; i < shown; ++i) {
        const QRect tile(area.left() + leftInset + i * (kTileSize + kTileGap), area.top() + kTopGap, kTileSize, kTileSize);
        ExpenseImageTile::paintPicture(painter, tile, strip->images[i], 8, i == shown - 1 ? more : 0);
    }
    painter.restore();
}

int ExpenseListImageStrips::tileAt(const QRect& area, const QPoint& point, const Expense& expense, int leftInset) const {
    const Strip* strip = shownStrip(expense);
    if (!strip) return -1;
    for (int i = 0; i < strip->images.size(); ++i) {
        // Must stay the same rectangle as in paint, or a click would hit another tile than the one
        // drawn. A point in a gap matches none.
        const QRect tile(area.left() + leftInset + i * (kTileSize + kTileGap), area.top() + kTopGap, kTileSize, kTileSize);
        if (tile.contains(point)) return i;
    }
    return -1;
}

ExpenseImageViewerScreen* ExpenseListImageStrips::openViewer(QWidget* from, const Expense& expense, int tileIndex) {
    const Strip* strip = shownStrip(expense);
    if (!strip) return nullptr;
    _viewer = openExpenseListImageViewer(_container, from, expense, _groupId, *strip->load, tileIndex);
    return _viewer;
}

void ExpenseListImageStrips::attach(QAbstractItemView* view, std::function<const Expense*(const QModelIndex&)> expenseAt,
                                    std::function<QRect(const QModelIndex&, const QRect&)> stripArea, int leftInset) {
    _view = view;
    _expenseAt = std::move(expenseAt);
    _stripArea = std::move(stripArea);
    _leftInset = leftInset;
    // A later attach replaces the view; the filter on an earlier viewport stays installed, but
    // eventFilter then passes its events on.
    view->viewport()->installEventFilter(this);
}

bool ExpenseListImageStrips::eventFilter(QObject* watched, QEvent* event) {
    if (!_view || watched != _view->viewport() || event->type() != QEvent::MouseButtonRelease)
        return QObject::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const QModelIndex index = _view->indexAt(at);
    const Expense* expense = index.isValid() && _expenseAt ? _expenseAt(index) : nullptr;
    if (!expense || mouse->button() != Qt::LeftButton) return false;
    const int tile = tileAt(_stripArea(index, _view->visualRect(index)), at, *expense, _leftInset);
    if (tile < 0) return false;
    // The tile opens the viewer; the row is not opened as well.
    openViewer(_view, *expense, tile);
    return true;
}

}  // namespace quillet
