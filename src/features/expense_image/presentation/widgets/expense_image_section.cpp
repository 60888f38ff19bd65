/*
 * Shows the state of one expense's receipt photo as a single row: hidden, loading, a thumbnail,
 * expired or broken. startLookup() searches for the file in the background and stores the outcome,
 * and render() works out the state from the stored fields, so code that changes a field calls
 * render() afterwards. A click retries a broken photo or opens the viewer for a found one, whose
 * delete action leads to removeImage(). A generation number ties each lookup to the photo it was
 * started for.
 */
#include "features/expense_image/presentation/widgets/expense_image_section.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/shell/shell_providers.h"
#include "features/expense_image/data/expense_image_lookup.h"
#include "features/expense/data/expense_receipt_removal.h"
#include "features/expense_image/domain/expense_image_cloud_status.h"
#include "features/expense_image/presentation/widgets/expense_image_texts.h"
#include "features/expense_image/presentation/widgets/expense_image_tile.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"
#include "models/expense_image_path_helper.h"
#include "features/sync/data/sync_providers.h"
#include "features/sync/data/sync_push_service.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace quillet {

namespace {

// Three times the 48-pixel width of the thumbnail tile.
constexpr int kThumbDecodeWidth = 144;

// Both status checks take the time from here, so they follow whatever clock is current.
Instant nowInstant() { return Instant::fromMicrosecondsSinceEpoch(Clock::current().nowMicrosecondsSinceEpoch(), true); }

// A missing path and an empty one both mean that there is no photo. render() relies on this test
// before it dereferences the path.
bool hasImage(const Expense& expense) { return expense.imagePath && !expense.imagePath->isEmpty(); }

}  // namespace

// The child widgets are made in the initializer list and all get their visibility from the
// render() inside the closing startLookup(), which therefore has to come after the set-up.
ExpenseImageSection::ExpenseImageSection(ProviderContainer& container, Expense expense,
                                         std::function<void()> onImageRemoved, std::optional<QString> groupId,
                                         std::function<QCoro::Task<void>()> onRemoveImage, QWidget* parent)
    : QFrame(parent),
      _container(container),
      _expense(std::move(expense)),
      _onImageRemoved(std::move(onImageRemoved)),
      _groupId(std::move(groupId)),
      _onRemoveImage(std::move(onRemoveImage)),
      _spinner(new ProgressSpinner(20, this)),
      _thumbnail(new ExpenseImageTile(QSize(48, 64), 6, this)),
      _icon(new QLabel(this)),
      _title(new QLabel(this)),
      _subtitle(new QLabel(this)),
      _chevron(new QLabel(this)) {
    setObjectName(QStringLiteral("expenseImageSection"));
    setAttribute(Qt::WA_StyledBackground);
    const AppColors& colours = AppColors::of(this);
    setStyleSheet(QStringLiteral("#expenseImageSection { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(colours.surface.name(), colours.border.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);
    _spinner->setObjectName(QStringLiteral("expenseImageSectionSpinner"));
    _thumbnail->setObjectName(QStringLiteral("expenseImageSectionThumbnail"));
    // Lets clicks on the picture fall through to the section, whose mouseReleaseEvent handles the
    // whole row.
    _thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    _icon->setObjectName(QStringLiteral("expenseImageSectionIcon"));
    _icon->setFont(IconFont::font(28));
    _icon->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textHint.name()));
    _icon->setFixedSize(48, 48);
    _icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(_spinner, 0, Qt::AlignVCenter);
    layout->addWidget(_thumbnail, 0, Qt::AlignVCenter);
    layout->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    _title->setObjectName(QStringLiteral("expenseImageSectionTitle"));
    _title->setText(expense_image_texts::sectionTitle().current());
    _title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    _subtitle->setObjectName(QStringLiteral("expenseImageSectionSubtitle"));
    // Keeps Qt from detecting markup in the text and showing it as rich text.
    _subtitle->setTextFormat(Qt::PlainText);
    _subtitle->setWordWrap(true);
    _subtitle->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(colours.textSecondary.name()));
    column->addWidget(_title);
    column->addWidget(_subtitle);
    layout->addLayout(column, 1);
    _chevron->setObjectName(QStringLiteral("expenseImageSectionChevron"));
    _chevron->setFont(IconFont::font(22));
    _chevron->setText(IconFont::glyph(QStringLiteral("chevron_right")));
    _chevron->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textHint.name()));
    layout->addWidget(_chevron, 0, Qt::AlignVCenter);
    startLookup();
}

// Takes a new state of the expense and searches again only when the photo's path differs. Other
// changes, such as a new upload time, just refresh the subtitle. The comparison has to come before
// the move, which overwrites the old path.
void ExpenseImageSection::setExpense(Expense expense) {
    const bool imageChanged = expense.imagePath.value_or(QString()) != _expense.imagePath.value_or(QString()) ||
                              expense.imagePath.has_value() != _expense.imagePath.has_value();
    _expense = std::move(expense);
    if (imageChanged) {
        // A different path means another photo, so the mark of the earlier removal no longer
        // applies. With the same path the mark stays, and a rebuild from older data does not bring
        // the removed photo back.
        _removed = false;
        startLookup();
    } else {
        render();
    }
}

void ExpenseImageSection::startLookup() {
    // Raised even when there is no photo, so that a lookup still running for the earlier one is
    // ignored when it ends.
    const int generation = ++_generation;
    _path.reset();
    if (!hasImage(_expense)) {
        _lookupRunning = false;
        render();
        return;
    }
    _lookupRunning = true;
    // Passing through the loading state matters when one photo replaces another: render() loads a
    // file only when the state changes, and going straight from thumbnail to thumbnail would keep
    // the old picture.
    render();
    QPointer<ExpenseImageSection> self(this);
    const ExpenseImageLookup lookup = _container.read(expenseImageLookupProvider);
    // The parameters are copied into the coroutine's frame, while captures would be lost with the
    // temporary lambda once it suspends.
    fireAndForget([](QPointer<ExpenseImageSection> section, ExpenseImageLookup images, ExpenseImageRef image,
                     int asked) -> QCoro::Task<void> {
        std::optional<QString> path;
        try {
            // If this throws, the path stays empty and the photo ends up as one that was not
            // found.
            path = co_await images.original(image);
        } catch (...) {
            log::warning(u"ExpenseImage", QStringLiteral("receipt lookup failed: ") + describeException(std::current_exception()));
        }
        // If lookup 1 is still running when the photo changes, lookup 2 starts; the result of 1
        // then fails this test and cannot overwrite the newer one.
        if (!section || section->_generation != asked) co_return;
        section->_lookupRunning = false;
        section->_path = path;
        section->render();
    }(self, lookup, ExpenseImageRef::ofReceipt(_expense, _groupId), generation), QStringLiteral("ExpenseImage"));
}

// Gives the line under a found photo, or none when no status applies. Failing to read the push
// service counts as having no active session, so the row can still be drawn.
std::optional<QString> ExpenseImageSection::cloudStatusText() const {
    using namespace expense_image_texts;
    bool sessionActive = false;
    try {
        sessionActive = _container.read(syncPushServiceProvider)->isPushSessionActive();
    } catch (const std::exception&) {
        sessionActive = false;
    }
    const std::optional<ExpenseImageCloudStatus> status = ExpenseImageCloudStatus::of(
        sessionActive, _expense.imagePurgedAt, _expense.imageUploadedAt, nowInstant());
    if (!status) return std::nullopt;
    switch (status->kind) {
        case ExpenseImageCloudStatus::Kind::expired: return statusExpired().current();
        case ExpenseImageCloudStatus::Kind::notUploaded: return statusNotUploaded().current();
        // The number is put after the translated text, so 5 days left ends in "5".
        case ExpenseImageCloudStatus::Kind::daysLeft: return statusDaysLeft().current() + QString::number(status->daysLeft);
    }
    return std::nullopt;
}

// isVisible() also depends on the parents, so the result is empty while the section itself is not
// on screen, even if a text is set.
QString ExpenseImageSection::subtitle() const { return _subtitle->isVisible() ? _subtitle->text() : QString(); }

// Chooses the state in a fixed order: removed or without a photo, then searching, then found, then
// the two forms of missing. It can be called again at no cost to the picture, which is not
// reloaded while the state stays the same.
void ExpenseImageSection::render() {
    using namespace expense_image_texts;
    Shown next = Shown::nothing;
    if (_removed || !hasImage(_expense)) {
        next = Shown::nothing;
    } else if (_lookupRunning) {
        next = Shown::loading;
    } else if (_path) {
        next = Shown::thumbnail;
    } else {
        // The search has ended without a file. Expiry is tested first; otherwise a photo with an
        // upload time or a managed path is shown as broken, and the rest stay hidden.
        const bool expired =
            ExpenseImageCloudStatus::isLikelyExpired(_expense.imagePurgedAt, _expense.imageUploadedAt, nowInstant());
        // A photo outside the receipt folder that is gone and was never
        // uploaded is not mentioned.
        if (!expired && !_expense.imageUploadedAt && !ExpenseImagePathHelper::isManaged(*_expense.imagePath))
            next = Shown::nothing;
        else
            next = expired ? Shown::expired : Shown::broken;
    }
    // Has to be worked out before _shown is overwritten, as both the file load and the signal
    // depend on it.
    const bool changed = next != _shown;
    _shown = next;
    setVisible(next != Shown::nothing);
    _spinner->setVisible(next == Shown::loading);
    _thumbnail->setVisible(next == Shown::thumbnail);
    _icon->setVisible(next == Shown::expired || next == Shown::broken);
    _chevron->setVisible(isTappable());
    setCursor(isTappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    std::optional<QString> subtitleText;
    switch (next) {
        case Shown::loading: subtitleText = sectionLoading().current(); break;
        case Shown::thumbnail:
            // The status is worked out at each render, because it depends on the current time and
            // the push session, while the file is read only on entering this state.
            subtitleText = cloudStatusText();
            if (changed) _thumbnail->loadFile(*_path, kThumbDecodeWidth);
            break;
        case Shown::expired:
            _icon->setText(IconFont::glyph(QStringLiteral("cloud_off")));
            subtitleText = sectionExpired().current();
            break;
        case Shown::broken:
            _icon->setText(IconFont::glyph(QStringLiteral("broken_image")));
            subtitleText = notAvailable().current();
            break;
        case Shown::nothing: break;
    }
    _subtitle->setVisible(subtitleText.has_value());
    _subtitle->setText(subtitleText.value_or(QString()));
    if (changed) Q_EMIT shownChanged();
}

void ExpenseImageSection::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate();
}

// A broken photo is searched for again instead of being opened. In the loading, expired and hidden
// states a click does nothing.
void ExpenseImageSection::activate() {
    if (_shown == Shown::broken) {
        startLookup();
        return;
    }
    if (_shown != Shown::thumbnail || !_path) return;
    std::function<QCoro::Task<void>()> onDelete;
    // Deletion is offered only when there is a way to do it: the host's remover or an id for the
    // direct removal. Otherwise the viewer gets an empty function.
    if (_onRemoveImage || _expense.id) {
        QPointer<ExpenseImageSection> self(this);
        onDelete = [self]() -> QCoro::Task<void> {
            if (self) co_await self->removeImage();
        };
    }
    _viewer = ExpenseImageViewerScreen::single(_container, expense_image_texts::receiptDeleteQuestion().current(),
                                               _expense, *_path, std::move(onDelete));
    ExpenseImageViewerScreen::open(this, _viewer);
}

// Removes the photo through the host's remover if there is one, otherwise by the expense's id,
// which activate() has checked before offering the action. If the removal throws, the steps after
// it are skipped and the row stays as it was.
QCoro::Task<void> ExpenseImageSection::removeImage() {
    QPointer<ExpenseImageSection> self(this);
    ProviderContainer& container = _container;
    if (_onRemoveImage) {
        // The copy lives in the coroutine's frame, so the function outlasts the section if that is
        // destroyed while it runs.
        std::function<QCoro::Task<void>()> remover = _onRemoveImage;
        co_await remover();
    } else {
        removeExpenseReceipt(container, *_expense.id);
    }
    AnalyticsService::instance().logExpenseImageDeleted(QStringLiteral("receipt"));
    if (!self) co_return;
    // The expense still carries its path at this point, so this mark is what hides the row.
    _removed = true;
    render();
    if (_onImageRemoved) _onImageRemoved();
    // Uses the local reference, because the callback before it may have destroyed the section.
    notifyExpenseDataChanged(container);
}

}  // namespace quillet
