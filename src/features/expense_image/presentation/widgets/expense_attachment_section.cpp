/*
 * Keeps a row of photo thumbnails, plus a tile for adding one, in step with its source: the draft
 * names when they are present, otherwise the attachment rows read from the store. Adding, deleting
 * and reloading change that source first and then call render(), which rebuilds the row from a
 * cache of tiles. Clicking a thumbnail opens the viewer on the same list, and the viewer's delete
 * action comes back here to change the source. The asynchronous steps hold the section through a
 * QPointer and test it after a wait, because the widget may be destroyed meanwhile.
 */
#include "features/expense_image/presentation/widgets/expense_attachment_section.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "features/expense_image/data/expense_attachment_store_provider.h"
#include "features/expense_image/data/expense_image_lookup.h"
#include "features/expense_image/data/photo_memo_drafts.h"
#include "features/expense_image/domain/expense_attachment_store.h"
#include "features/expense_image/presentation/widgets/expense_image_texts.h"
#include "features/expense_image/presentation/widgets/expense_image_tile.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "models/expense_image_path_helper.h"
#include "features/receipt/data/image_storage_service.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/file_dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/progress_spinner.h"
#include "widgets/snack_message.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QUuid>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QString kExpenseAttachmentSectionTag = QStringLiteral("ExpenseAttachment");
const QString kSourceFile = QStringLiteral("file");

const QStringList& imageExtensions() {
    static const QStringList extensions{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("webp")};
    return extensions;
}

// The add tile takes clicks itself, so that the section can ignore them while busy.
class AddTile : public QFrame {
public:
    std::function<void()> onClick;
    using QFrame::QFrame;

protected:
    // A click counts only when the left button is released inside the tile, so dragging off it
    // before letting go cancels the click.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
    }
};

// The bytes of a picked file, never more than one byte past the limit: the
// store refuses anything longer, and a huge file is not read whole for that.
QByteArray readPicked(const QString& path) {
    QFile file(path);
    // The exception ends in the catch of addPhoto(), which logs it and shows the attach failure
    // message.
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("the picked file cannot be read");
    return file.read(ImageStorageService::kMaxImageBytes + 1);
}

}  // namespace

// The first render() leaves saved mode hidden, since nothing is loaded yet; reload() then fetches
// the rows and renders again. In draft mode the names are already in the inputs, so the first
// render() shows them.
ExpenseAttachmentSection::ExpenseAttachmentSection(ProviderContainer& container, Inputs inputs, QWidget* parent)
    : QWidget(parent), _container(container), _inputs(std::move(inputs)), _flow(new FlowLayout(this, 8)) {
    setObjectName(QStringLiteral("expenseAttachmentSection"));
    auto* add = new AddTile(this);
    _addTile = add;
    add->setObjectName(QStringLiteral("expenseAttachmentAdd"));
    add->setFixedSize(kTileSize, kTileSize);
    add->setCursor(Qt::PointingHandCursor);
    QColor border = AppColors::primary;
    border.setAlphaF(0.5);
    // The rule is bound to the tile's object name. Without that selector the labels inside the
    // tile would take the border too.
    add->setStyleSheet(QStringLiteral("#expenseAttachmentAdd { border: 1px solid %1; border-radius: 8px; }").arg(cssColour(border)));
    auto* column = new QVBoxLayout(add);
    column->setContentsMargins(4, 8, 4, 6);
    column->setSpacing(2);
    _addSpinner = new ProgressSpinner(20, add);
    _addSpinner->setObjectName(QStringLiteral("expenseAttachmentAddSpinner"));
    _addIcon = new QLabel(IconFont::glyph(QStringLiteral("add_a_photo")), add);
    _addIcon->setFont(IconFont::font(24));
    _addIcon->setAlignment(Qt::AlignCenter);
    _addIcon->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    _addLabel = new QLabel(add);
    _addLabel->setObjectName(QStringLiteral("expenseAttachmentAddLabel"));
    // The label is measured in the small font it is shown in ("写真を追加" fits).
    QFont small = _addLabel->font();
    small.setPixelSize(11);
    _addLabel->setFont(small);
    const QString label = expense_image_texts::addPhoto().current();
    // The 8 pixels are the column's left and right margins of 4 each, so the text is cut to 72 - 8
    // = 64 pixels.
    _addLabel->setText(QFontMetrics(small).elidedText(label, Qt::ElideRight, kTileSize - 8));
    _addLabel->setAlignment(Qt::AlignCenter);
    _addLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    column->addWidget(_addSpinner, 0, Qt::AlignCenter);
    column->addWidget(_addIcon, 0, Qt::AlignCenter);
    column->addWidget(_addLabel);
    _addSpinner->hide();
    add->onClick = [this] {
        // addPhoto() tests the busy flag again, because it is public and can be called without a
        // click.
        if (!_busy) fireAndForget(addPhoto(), kExpenseAttachmentSectionTag);
    };
    render();
    fireAndForget(reload(), kExpenseAttachmentSectionTag);
}

// Having a list at all is what makes the section a draft one, so this call also puts it in draft
// mode. onDraftsChanged is not called here, which lets the host pass its list back without
// starting a loop.
void ExpenseAttachmentSection::setDraftFileNames(QStringList names) {
    _inputs.draftFileNames = std::move(names);
    render();
}

// In saved mode this is 0 until the first reload() has succeeded, and the limit in addPhoto() is
// checked against the same number.
int ExpenseAttachmentSection::count() const {
    return isDraftMode() ? int(_inputs.draftFileNames->size()) : int(_attachments.size());
}

// An index outside the row gives null, as QList::value returns a default value instead of failing.
ExpenseImageTile* ExpenseAttachmentSection::tileAt(int index) const { return _shownTiles.value(index); }

std::shared_ptr<ExpenseAttachmentStore> ExpenseAttachmentSection::store() const {
    return _container.read(expenseAttachmentStoreProvider(_inputs.ledger));
}

// Replaces the saved rows with what the store holds now. A failed read is logged and keeps the
// previous list; if no read has succeeded yet, _loaded stays false and the section stays hidden.
// Callers are not told of the failure, because the exception ends here.
QCoro::Task<void> ExpenseAttachmentSection::reload() {
    QPointer<ExpenseAttachmentSection> self(this);
    // There are no rows to read in these two cases. Draft mode shows its names, while saved mode
    // without an id counts as loaded but is still hidden by render().
    if (isDraftMode() || !_inputs.expenseCloudId) {
        _loaded = true;
        render();
        co_return;
    }
    // The local shared pointer keeps the store alive while the read is suspended, even if the
    // section goes away.
    std::shared_ptr<ExpenseAttachmentStore> attachments = store();
    QList<ExpenseAttachment> found;
    bool failed = false;
    try {
        found = co_await attachments->getByExpense(*_inputs.expenseCloudId);
    } catch (...) {
        failed = true;
        log::warning(kExpenseAttachmentSectionTag, QStringLiteral("photo memos not read: ") + describeException(std::current_exception()));
    }
    if (!self || failed) co_return;
    _attachments = found;
    _loaded = true;
    render();
}

// Returns the cached tile for a row or makes one and starts its thumbnail lookup. Row "a1" with
// file "memo_x.jpg" has the key "a1|memo_x.jpg"; if its file name changes, the key changes too, so
// a new tile with a new lookup replaces the old one at the next render().
ExpenseImageTile* ExpenseAttachmentSection::attachmentTile(const ExpenseAttachment& attachment) {
    // One thumbnail lookup per attachment and file: a rebuild keeps the tile.
    const QString key = attachment.id + QLatin1Char('|') + attachment.fileName.value_or(QStringLiteral("null"));
    if (ExpenseImageTile* kept = _tiles.value(key)) return kept;
    auto* tile = new ExpenseImageTile(QSize(kTileSize, kTileSize), 8, this);
    tile->setObjectName(QStringLiteral("expenseAttachmentThumb"));
    tile->setPlaceholderIcon(QStringLiteral("image"));
    _tiles.insert(key, tile);
    // The tile is both sender and context, so this connection ends with the tile and is not
    // touched when render() disconnects the section.
    connect(tile, &ExpenseImageTile::loaded, tile, [tile] {
        if (!tile->hasImage()) tile->setPlaceholderIcon(QString());
    });
    QPointer<ExpenseImageTile> target(tile);
    const ExpenseImageLookup lookup = _container.read(expenseImageLookupProvider);
    // The coroutine takes its data as parameters, which are copied into its frame. Captures would
    // live in the temporary lambda, which is gone by the time the lookup resumes.
    fireAndForget([](QPointer<ExpenseImageTile> shown, ExpenseImageLookup images, ExpenseImageRef image) -> QCoro::Task<void> {
        std::optional<QString> path = co_await images.thumb(image);
        // render() may have dropped the tile while the lookup was running.
        if (!shown) co_return;
        if (path)
            shown->loadFile(*path, kTileDecodeWidth);
        else
            shown->setPlaceholderIcon(QStringLiteral("broken_image"));
    }(target, lookup, ExpenseImageRef::ofMemo(attachment)), kExpenseAttachmentSectionTag);
    return tile;
}

// Draft tiles are keyed by the file name alone and find their file at once, without a lookup. A
// name that does not resolve leaves the tile without a picture, and as the tile is cached, later
// renders do not try again.
ExpenseImageTile* ExpenseAttachmentSection::draftTile(const QString& name) {
    if (ExpenseImageTile* kept = _tiles.value(name)) return kept;
    auto* tile = new ExpenseImageTile(QSize(kTileSize, kTileSize), 8, this);
    tile->setObjectName(QStringLiteral("expenseAttachmentDraftThumb"));
    _tiles.insert(name, tile);
    if (const std::optional<QString> path = ExpenseImagePathHelper::resolve(name); path && !path->isEmpty())
        tile->loadFile(*path, kTileDecodeWidth);
    return tile;
}

// Rebuilds the row in three steps: empty the layout, collect the tiles to show while dropping
// unused ones, then lay them out again with fresh click handlers. Deleting what takeAt() returns
// frees only the layout item; the tile widgets remain children of the section and are reused.
void ExpenseAttachmentSection::render() {
    while (_flow->count() > 0) delete _flow->takeAt(0);
    // Saved mode stays hidden without an expense id or before a successful load, so the add tile
    // is not offered while the count is unknown. Draft mode is shown even with an empty list.
    const bool showsNothing = !isDraftMode() && (!_inputs.expenseCloudId || !_loaded);
    QHash<QString, ExpenseImageTile*> used;
    _shownTiles.clear();
    if (!showsNothing) {
        if (isDraftMode()) {
            for (const QString& name : *_inputs.draftFileNames) {
                ExpenseImageTile* tile = draftTile(name);
                used.insert(name, tile);
                _shownTiles << tile;
            }
        } else {
            for (const ExpenseAttachment& attachment : std::as_const(_attachments)) {
                ExpenseImageTile* tile = attachmentTile(attachment);
                // The key is found back from the tile, which leaves its format to attachmentTile()
                // alone.
                used.insert(_tiles.key(tile), tile);
                _shownTiles << tile;
            }
        }
    }
    for (auto kept = _tiles.begin(); kept != _tiles.end();) {
        if (used.contains(kept.key())) {
            ++kept;
            continue;
        }
        // Deletion waits for the event loop, so a tile whose own signal led to this render is not
        // destroyed in the middle of that call.
        kept.value()->deleteLater();
        kept = _tiles.erase(kept);
    }
    for (int i = 0; i < _shownTiles.size(); ++i) {
        ExpenseImageTile* tile = _shownTiles[i];
        // Drops the click handler of the previous render, which holds an old index. After the
        // first of three photos is deleted, the last tile moves from index 2 to 1; with both
        // handlers in place one click would open the viewer twice.
        tile->disconnect(this);
        connect(tile, &ExpenseImageTile::clicked, this, [this, i] { openViewerAt(i); });
        _flow->addWidget(tile);
        tile->show();
    }
    if (!showsNothing) _flow->addWidget(_addTile);
    _addTile->setVisible(!showsNothing);
    setVisible(!showsNothing);
    updateGeometry();
    Q_EMIT rendered();
}

// The tile stays enabled while busy and only its look changes; clicks are turned away by the flag.
// Each way out of addPhoto() after setBusy(true) has to reset it, except when the section is gone.
void ExpenseAttachmentSection::setBusy(bool busy) {
    _busy = busy;
    _addSpinner->setVisible(busy);
    _addIcon->setVisible(!busy);
    _addLabel->setVisible(!busy);
    _addTile->setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void ExpenseAttachmentSection::showMessage(const QString& text) { SnackMessage::of(window())->showMessage(text); }

// Picks a file, stores its bytes under a new name, then records that name in the draft list or the
// attachment store. The file is saved first, so a failed save leaves no entry pointing at it.
// Failures meet at the end, where one message is shown and the busy state is cleared.
QCoro::Task<void> ExpenseAttachmentSection::addPhoto() {
    using namespace expense_image_texts;
    if (_busy) co_return;
    // With nine photos the tenth is still accepted; with ten the dialog does not open.
    if (count() >= kMaxPhotoMemos) {
        showMessage(memoLimit().current());
        co_return;
    }
    QPointer<ExpenseAttachmentSection> self(this);
    setBusy(true);
    ProviderContainer& container = _container;
    bool failed = false;
    try {
        std::shared_ptr<FileDialogs> dialogs = container.read(fileDialogsProvider);
        const QString picked = dialogs->openFile(this, expense_image_texts::addPhoto().current(), imageExtensions());
        // Events can run while a dialog is open, and one of them may have destroyed the section.
        if (!self) co_return;
        if (picked.isEmpty()) {
            setBusy(false);
            co_return;
        }
        const QByteArray bytes = readPicked(picked);
        // Every photo memo is named as a JPEG; its bytes are kept as they came.
        const QString name = QStringLiteral("memo_") + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".jpg";
        Result<QString> saved = co_await ImageStorageService::saveImage(bytes, name);
        if (!self) co_return;
        if (!saved.isSuccess()) {
            failed = true;
        } else if (isDraftMode()) {
            // The change is made on a copy, which remains usable for the host's callback and the
            // log even if that callback replaces the section's list or destroys the section.
            QStringList drafts = *_inputs.draftFileNames;
            drafts << name;
            _inputs.draftFileNames = drafts;
            if (_inputs.onDraftsChanged) _inputs.onDraftsChanged(drafts);
            AnalyticsService::instance().logExpenseAttachmentAdded(kSourceFile, int(drafts.size()), true);
            if (self) render();
        } else if (!_inputs.expenseCloudId) {
            failed = true;
        } else {
            std::shared_ptr<ExpenseAttachmentStore> attachments = store();
            co_await attachments->insert(*_inputs.expenseCloudId, name);
            if (!self) co_return;
            // A failed reread is handled inside reload(), so it does not turn a successful insert
            // into a failure message.
            co_await reload();
            if (!self) co_return;
            AnalyticsService::instance().logExpenseAttachmentAdded(kSourceFile, count(), false);
            notifyExpenseDataChanged(container);
        }
    } catch (...) {
        log::warning(kExpenseAttachmentSectionTag, QStringLiteral("photo memo not added: ") + describeException(std::current_exception()));
        failed = true;
    }
    if (!self) co_return;
    if (failed) showMessage(attachFailed().current());
    setBusy(false);
}

// Builds one viewer item per photo in the order of the row, so that a tile's index is also its
// item's index. The viewer can be given a list shorter than the row expected: index 5 of 3 items
// becomes 2, and with no items the inner max keeps the upper bound at 0, as std::clamp needs a
// range that is not reversed.
void ExpenseAttachmentSection::openViewerAt(int index) {
    QList<ExpenseImageViewerItem> items;
    QPointer<ExpenseAttachmentSection> self(this);
    ProviderContainer* container = &_container;
    if (isDraftMode()) {
        for (const QString& name : *_inputs.draftFileNames) {
            ExpenseImageViewerItem item;
            item.kind = QStringLiteral("draft");
            item.loadPath = [name]() -> QCoro::Task<std::optional<QString>> {
                co_return ExpenseImagePathHelper::resolve(name);
            };
            item.onDelete = [self, name]() -> QCoro::Task<void> {
                if (self) self->deleteDraftFile(name);
                co_return;
            };
            items << item;
        }
        _viewer = new ExpenseImageViewerScreen(_container, items, std::clamp(index, 0, std::max(0, int(items.size()) - 1)),
                                               _inputs.expense, QStringLiteral("draft_memo"));
        ExpenseImageViewerScreen::open(this, _viewer);
        return;
    }
    const ExpenseImageLookup lookup = _container.read(expenseImageLookupProvider);
    std::shared_ptr<ExpenseAttachmentStore> attachments = store();
    for (const ExpenseAttachment& attachment : std::as_const(_attachments)) {
        ExpenseImageViewerItem item;
        item.kind = QStringLiteral("attachment");
        // The row is captured by value, because reload() may replace _attachments while the viewer
        // is open.
        item.loadPath = [lookup, attachment]() { return lookup.original(ExpenseImageRef::ofMemo(attachment)); };
        // The row is deleted in the store first. If that throws, nothing is logged or reloaded and
        // the exception passes to whoever awaits the action. The deletion is logged even when the
        // section is gone by then.
        item.onDelete = [self, attachments, attachment, container]() -> QCoro::Task<void> {
            co_await attachments->softDelete(attachment);
            AnalyticsService::instance().logExpenseImageDeleted(QStringLiteral("attachment"));
            if (!self) co_return;
            co_await self->reload();
            if (self) notifyExpenseDataChanged(*container);
        };
        items << item;
    }
    _viewer = new ExpenseImageViewerScreen(_container, items, std::clamp(index, 0, std::max(0, int(items.size()) - 1)),
                                           _inputs.expense, QStringLiteral("memo_photo"));
    // Rereads the rows when the viewer closes. Draft mode has no such connection, since
    // deleteDraftFile() renders the new list itself.
    connect(_viewer, &ExpenseImageViewerScreen::closed, this, [this] { fireAndForget(reload(), kExpenseAttachmentSectionTag); });
    ExpenseImageViewerScreen::open(this, _viewer);
}

// Deletes the file, takes the name out of a copy of the list, and tells the host before rendering,
// so that the host's list does not keep a name whose file was removed.
void ExpenseAttachmentSection::deleteDraftFile(const QString& name) {
    PhotoMemoDrafts::deleteFiles({name});
    QStringList drafts = draftFileNames();
    drafts.removeAll(name);
    _inputs.draftFileNames = drafts;
    if (_inputs.onDraftsChanged) _inputs.onDraftsChanged(drafts);
    AnalyticsService::instance().logExpenseImageDeleted(QStringLiteral("draft"));
    render();
}

}  // namespace quillet
