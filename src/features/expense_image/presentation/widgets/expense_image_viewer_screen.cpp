/*
 * Shows a list of images one page at a time, with bars for saving, sharing and deleting, and fades
 * those bars on a click. The lists _items, _paths and _pages run in parallel and _index points
 * into all three, so they have to change together. showPage is the way to a page: it starts the
 * path lookup on the first visit, and loadFor gives that same lookup to save and share. These
 * actions are coroutines that can outlive the widget, so they check a QPointer after waiting
 * before they touch it. _busy keeps a second action from starting while a save or share is under
 * way.
 */
#include "features/expense_image/presentation/widgets/expense_image_viewer_screen.h"

#include "base/fire_and_forget.h"
#include "base/log.h"
#include "core/currency/currency_provider.h"
#include "core/share/share_position_origin.h"
#include "features/expense_image/data/receipt_share_folders.h"
#include "features/expense_image/domain/expense_image_file_name.h"
#include "features/expense_image/presentation/widgets/expense_image_texts.h"
#include "features/expense_image/presentation/widgets/expense_image_viewer_page.h"
#include "features/expense_image/presentation/widgets/expense_share_mode_sheet.h"
#include "l10n/app_localizations.h"
#include "platform/clock/clock.h"
#include "platform/state/provider_container.h"
#include "services/analytics/analytics_service.h"
#include "shared/widgets/delete_confirm_dialog.h"
#include "theme/icon_font.h"
#include "widgets/file_dialogs.h"
#include "widgets/progress_spinner.h"
#include "widgets/share_sheet.h"
#include "widgets/snack_message.h"
#include "widgets/window_cover.h"

#include <QDir>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPromise>
#include <QSaveFile>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariantAnimation>

#include <qcoro/qcorofuture.h>

namespace quillet {

namespace {

const QString kTag = QStringLiteral("ExpenseImageShare");

// The tooltip doubles as the accessible name, since the button shows an icon and no text. The
// corner radius of 22 is half the 44 pixel side, which makes the hover background a circle.
QToolButton* barButton(const QString& icon, const QString& tooltip, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(IconFont::icon(icon, Qt::white, 24));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(44, 44);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 22px; }"
                                         "QToolButton:hover { background: rgba(255,255,255,38); }"
                                         "QToolButton:disabled { opacity: 0.4; }"));
    return button;
}

// A plain QWidget paints a style sheet background only with WA_StyledBackground, and the selector
// by object name keeps the colour off the children. setBarsProgress casts the graphics effect
// without a check, so both bars have to be made here.
QWidget* barPanel(const QString& name, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(name);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#%1 { background: rgba(0,0,0,140); }").arg(name));
    bar->setGraphicsEffect(new QGraphicsOpacityEffect(bar));
    return bar;
}

}  // namespace

ExpenseImageViewerScreen::ExpenseImageViewerScreen(ProviderContainer& container, QList<ExpenseImageViewerItem> items,
                                                   int initialIndex, std::optional<Expense> expense, QString entry,
                                                   QWidget* parent)
    : QWidget(parent),
      _container(container),
      _items(std::move(items)),
      _expense(std::move(expense)),
      _entry(std::move(entry)),
      _stack(new QStackedWidget(this)),
      _barsAnimation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("expenseImageViewer"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#expenseImageViewer { background: black; }"));
    setFocusPolicy(Qt::StrongFocus);
    // An index beyond the list is pulled to the nearest page: 7 with three pages becomes 2. With
    // no pages the inner max keeps the upper bound at 0, since clamp needs a bound that is not
    // below the lower one.
    _index = std::clamp(initialIndex, 0, std::max(0, pageCount() - 1));
    for (int i = 0; i < pageCount(); ++i) {
        _paths.append(CachedPath{});
        auto* page = new ExpenseImageViewerPage(_stack);
        page->onTap = [this] { toggleBars(); };
        _pages.append(page);
        _stack->addWidget(page);
    }
    // Both bars have to exist before showPage and updateBars run below, because those set the
    // bars' label, buttons and geometry.
    _topBar = buildTopBar();
    _bottomBar = buildBottomBar();
    _barsAnimation->setDuration(kBarsFadeMs);
    connect(_barsAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setBarsProgress(value.toReal()); });

    AnalyticsService::instance().logExpenseImageViewerOpened(_entry, pageCount());
    _brandIcon = ExpenseImageShareRenderer::loadBrandIcon();
    if (_expense) _overlayInfo = computeOverlay();
    // The pages share one icon pointer, and they get the band before any picture is loaded; a page
    // without a picture does not draw it.
    for (ExpenseImageViewerPage* page : std::as_const(_pages)) page->setOverlay(_overlayInfo, _brandIcon);
    if (pageCount() > 0) showPage(_index);
    // showPage has already done this when there are pages; with an empty list this call is what
    // hides the bars and arrows.
    updateBars();
}

ExpenseImageViewerScreen::~ExpenseImageViewerScreen() = default;

ExpenseImageViewerScreen* ExpenseImageViewerScreen::single(ProviderContainer& container, const QString& deleteMessage,
                                                           Expense expense, QString path,
                                                           std::function<QCoro::Task<void>()> onDelete, QWidget* parent) {
    ExpenseImageViewerItem item;
    // The path is already known, so the lookup completes at once. It is still wrapped as a task,
    // so one page and many pages take the same route through loadFor.
    item.loadPath = [path]() -> QCoro::Task<std::optional<QString>> { co_return path; };
    item.onDelete = std::move(onDelete);
    item.kind = QStringLiteral("receipt");
    item.deleteMessage = deleteMessage;
    return new ExpenseImageViewerScreen(container, {item}, 0, std::move(expense), QStringLiteral("detail_card"), parent);
}

ExpenseImageViewerScreen* ExpenseImageViewerScreen::open(QWidget* from, ExpenseImageViewerScreen* viewer) {
    coverWindow(viewer, from);
    return viewer;
}

// Watches the other widget's events to follow its size and passes them on unchanged.
bool ExpenseImageViewerScreen::eventFilter(QObject* watched, QEvent* event) {
    followWindowResize(this, qobject_cast<QWidget*>(watched), event->type());
    return QWidget::eventFilter(watched, event);
}

// Returns a reference, so the empty list needs a string that outlives the call.
const QString& ExpenseImageViewerScreen::currentKind() const {
    static const QString none;
    return pageCount() > 0 ? _items[_index].kind : none;
}

ExpenseImageViewerPage* ExpenseImageViewerScreen::pageAt(int index) const {
    return index >= 0 && index < _pages.size() ? _pages[index] : nullptr;
}

QWidget* ExpenseImageViewerScreen::buildTopBar() {
    using namespace expense_image_texts;
    QWidget* bar = barPanel(QStringLiteral("imageViewerTopBar"), this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 6, 8, 6);
    _pageLabel = new QLabel(bar);
    _pageLabel->setObjectName(QStringLiteral("imageViewerPageNumber"));
    _pageLabel->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: 600;"));
    layout->addWidget(_pageLabel);
    layout->addStretch(1);
    QToolButton* close = barButton(QStringLiteral("close"), QString(), QStringLiteral("imageViewerClose"), bar);
    connect(close, &QToolButton::clicked, this, [this] { closeViewer(); });
    layout->addWidget(close);
    return bar;
}

QWidget* ExpenseImageViewerScreen::buildBottomBar() {
    using namespace expense_image_texts;
    QWidget* bar = barPanel(QStringLiteral("imageViewerBottomBar"), this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 6, 16, 6);
    layout->setSpacing(24);
    layout->addStretch(1);
    _saveButton = barButton(QStringLiteral("save_alt"), savePhoto().current(), QStringLiteral("imageViewerSave"), bar);
    _saveSpinner = new ProgressSpinner(20, _saveButton);
    _saveSpinner->setColour(Qt::white);
    // Centres the 20 pixel spinner in the 44 pixel button: (44 - 20) / 2 is 12.
    _saveSpinner->move(12, 12);
    _saveSpinner->hide();
    _shareButton = barButton(QStringLiteral("share"), shareAction().current(), QStringLiteral("imageViewerShare"), bar);
    _deleteButton = barButton(QStringLiteral("delete_outline"), deletePhoto().current(), QStringLiteral("imageViewerDelete"), bar);
    layout->addWidget(_saveButton);
    layout->addWidget(_shareButton);
    layout->addWidget(_deleteButton);
    layout->addStretch(1);
    connect(_saveButton, &QToolButton::clicked, this, [this] { fireAndForget(save(), kTag); });
    connect(_shareButton, &QToolButton::clicked, this, [this] { fireAndForget(share(), kTag); });
    connect(_deleteButton, &QToolButton::clicked, this, [this] { fireAndForget(confirmDelete(), kTag); });

    // The arrows are children of the viewer and not of the bar, so they stay at the sides and do
    // not fade with it.
    _previousButton = barButton(QStringLiteral("chevron_left"), QString(), QStringLiteral("imageViewerPrevious"), this);
    _nextButton = barButton(QStringLiteral("chevron_right"), QString(), QStringLiteral("imageViewerNext"), this);
    connect(_previousButton, &QToolButton::clicked, this, [this] { showPage(_index - 1); });
    connect(_nextButton, &QToolButton::clicked, this, [this] { showPage(_index + 1); });
    return bar;
}

// Out of range requests are ignored, which lets the arrow keys and buttons pass _index - 1 or
// _index + 1 without checking for the ends.
void ExpenseImageViewerScreen::showPage(int index) {
    if (pageCount() == 0 || index < 0 || index >= pageCount()) return;
    _index = index;
    _stack->setCurrentWidget(ensurePage(index));
    updateBars();
}

ExpenseImageViewerPage* ExpenseImageViewerScreen::ensurePage(int index) {
    ExpenseImageViewerPage* page = _pages[index];
    // A lookup was already started for this page, and its result reaches the page by itself.
    // Coming back to a page therefore does not decode its file again.
    if (_paths[index].pending) return page;
    QPointer<ExpenseImageViewerPage> target(page);
    QPointer<ExpenseImageViewerScreen> self(this);
    fireAndForget([](QPointer<ExpenseImageViewerScreen> viewer, QPointer<ExpenseImageViewerPage> shown,
                     int at) -> QCoro::Task<void> {
        std::optional<QString> path = co_await viewer->loadFor(at);
        // Either widget may be gone by now: the viewer when it was closed, the page when its image
        // was deleted during the lookup.
        if (viewer && shown) shown->showPath(path);
    }(self, target, index), QStringLiteral("ExpenseImage"));
    return page;
}

// The first caller starts the lookup and later ones wait on the same future. A lookup that found
// nothing is kept as well, so it is not tried again. The index has to be valid when the call is
// made.
QCoro::Task<std::optional<QString>> ExpenseImageViewerScreen::loadFor(int index) {
    // One lookup per page for the viewer's life, shared by the page, save and share.
    CachedPath& cached = _paths[index];
    if (!cached.pending) {
        cached.pending = std::make_shared<bool>(true);
        auto done = std::make_shared<QPromise<std::optional<QString>>>();
        done->start();
        cached.future = done->future();
        // The loader is copied into the coroutine and the promise is shared, so a running lookup
        // does not depend on the item staying in the list or the viewer staying open.
        fireAndForget([](std::function<QCoro::Task<std::optional<QString>>()> load,
                         std::shared_ptr<QPromise<std::optional<QString>>> promise) -> QCoro::Task<void> {
            std::optional<QString> path;
            try {
                if (load) path = co_await load();
            } catch (...) {
                log::warning(u"ExpenseImage", QStringLiteral("image lookup failed: ") + describeException(std::current_exception()));
            }
            // Reached after an exception too, with an empty path. If the promise were left
            // unfinished, the page, save and share would wait on it without end.
            promise->addResult(path);
            promise->finish();
        }(_items[index].loadPath, done), QStringLiteral("ExpenseImage"));
    }
    // The future is copied out before waiting, because the entry in _paths can be removed by a
    // deletion in the meantime. After the wait the code uses locals and no members.
    QFuture<std::optional<QString>> future = cached.future;
    std::optional<QString> path = co_await future;
    co_return path;
}

// Gives nothing when there is no expense or when a provider throws. The viewer then goes on
// without the band, so a formatting problem does not keep the picture from being shown.
std::optional<ExpenseShareOverlayInfo> ExpenseImageViewerScreen::computeOverlay() const {
    if (!_expense) return std::nullopt;
    try {
        std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
        std::shared_ptr<const AppLocalizations> localizations = _container.read(appLocalizationsProvider);
        return ExpenseShareOverlayInfo::fromExpense(*_expense, expense_image_texts::kBrandLabel, *formatter,
                                                    localizations->localeName());
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("overlay unavailable: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

QString ExpenseImageViewerScreen::suggestedFileName() const {
    return ExpenseImageFileName::suggested(_expense, _index, pageCount(), Clock::current().now());
}

void ExpenseImageViewerScreen::toggleBars() {
    _barsVisible = !_barsVisible;
    _barsAnimation->stop();
    // Starts from the present opacity, not from 0 or 1, so a click in the middle of a fade turns
    // it around without a jump.
    _barsAnimation->setStartValue(_barsProgress);
    _barsAnimation->setEndValue(_barsVisible ? 1.0 : 0.0);
    if (_barsVisible) {
        // setBarsProgress hides the bars at 0 but does not show them, so a fade-in has to bring
        // them back first.
        _topBar->show();
        _bottomBar->show();
    }
    _barsAnimation->start();
}

void ExpenseImageViewerScreen::setBarsProgress(qreal progress) {
    _barsProgress = progress;
    for (QWidget* bar : {_topBar, _bottomBar})
        static_cast<QGraphicsOpacityEffect*>(bar->graphicsEffect())->setOpacity(progress);
    // Hidden bars take no input.
    if (progress <= 0.0) {
        _topBar->hide();
        _bottomBar->hide();
    }
    // The band fades together with the bars, leaving the bare picture once they are gone.
    for (ExpenseImageViewerPage* page : std::as_const(_pages)) page->setOverlayOpacity(progress);
    layoutChildren();
}

// Brings buttons, page number and arrows in line with _index, _busy and the page count, so it has
// to run after a change to any of them.
void ExpenseImageViewerScreen::updateBars() {
    const int count = pageCount();
    // With several pages this reads like "2 / 3"; a single page reads "1" and an empty list gives
    // no text.
    _pageLabel->setText(count > 1 ? QStringLiteral("%1 / %2").arg(_index + 1).arg(count)
                                  : (count == 1 ? QStringLiteral("1") : QString()));
    const bool canDelete = count > 0 && bool(_items[_index].onDelete);
    _deleteButton->setVisible(canDelete);
    _saveButton->setEnabled(!_busy && count > 0);
    _shareButton->setEnabled(!_busy && count > 0);
    _deleteButton->setEnabled(!_busy);
    _saveButton->setIcon(_busy ? QIcon() : IconFont::icon(QStringLiteral("save_alt"), Qt::white, 24));
    _saveSpinner->setVisible(_busy);
    // Bars that were faded out stay hidden when the page changes or an action ends, because their
    // visibility also depends on the present progress.
    _bottomBar->setVisible(count > 0 && _barsProgress > 0);
    _topBar->setVisible(count > 0 && _barsProgress > 0);
    _previousButton->setVisible(count > 1 && _index > 0);
    _nextButton->setVisible(count > 1 && _index < count - 1);
    layoutChildren();
}

void ExpenseImageViewerScreen::layoutChildren() {
    // The picture area gives up the bottom bar's height in proportion to the fade: half of it at
    // progress 0.5, none once the bar is gone. The top bar takes no room and lies over the
    // picture.
    const int bottomRoom = int(std::lround(kBottomBarHeight * _barsProgress));
    _stack->setGeometry(0, 0, width(), std::max(0, height() - bottomRoom));
    _topBar->setGeometry(0, 0, width(), 56);
    _bottomBar->setGeometry(0, height() - kBottomBarHeight, width(), kBottomBarHeight);
    const int middle = (height() - 44) / 2;
    _previousButton->move(12, middle);
    // 56 is the button's 44 pixels plus the same 12 pixel margin the left arrow has.
    _nextButton->move(width() - 56, middle);
    _previousButton->raise();
    _nextButton->raise();
}

void ExpenseImageViewerScreen::resizeEvent(QResizeEvent*) { layoutChildren(); }

void ExpenseImageViewerScreen::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape: closeViewer(); return;
        case Qt::Key_Left: showPage(_index - 1); return;
        case Qt::Key_Right: showPage(_index + 1); return;
        default: QWidget::keyPressEvent(event);
    }
}

// The window can be closed without closeViewer, for instance by the system. The shared _closing
// flag makes closed() go out once whichever way comes first.
void ExpenseImageViewerScreen::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!_closing) {
        _closing = true;
        Q_EMIT closed();
    }
}

void ExpenseImageViewerScreen::closeViewer() {
    if (_closing) return;
    _closing = true;
    hide();
    Q_EMIT closed();
    // Deletion waits for the event loop because the call usually comes from a key press or a
    // button inside this widget, whose handlers are still on the stack.
    deleteLater();
}

void ExpenseImageViewerScreen::setBusy(bool busy) {
    _busy = busy;
    updateBars();
    Q_EMIT busyChanged(busy);
}

void ExpenseImageViewerScreen::showMessage(const QString& text) { SnackMessage::of(this)->showMessage(text); }

// Asks, runs the item's own onDelete and takes the page out of the viewer once that has succeeded.
// When it throws, the page and its picture stay.
QCoro::Task<void> ExpenseImageViewerScreen::confirmDelete() {
    using namespace expense_image_texts;
    if (_busy || pageCount() == 0 || !_items[_index].onDelete) co_return;
    QPointer<ExpenseImageViewerScreen> self(this);
    const QString question = _items[_index].deleteMessage.value_or(memoDeleteQuestion().current());
    std::optional<bool> answer =
        co_await DeleteConfirmDialog::show(this, deletePhoto().current(), question, cancel().current(), remove().current());
    // The answer is optional: a dialog that was dismissed without a choice compares unequal to
    // true and counts as no.
    if (!self || answer != true || _closing) co_return;
    // The position and the handler are copied before waiting, since the user can turn to another
    // page while the deletion runs and _index then points elsewhere.
    const int at = _index;
    std::function<QCoro::Task<void>()> onDelete = _items[at].onDelete;
    std::exception_ptr failure;
    try {
        co_await onDelete();
    } catch (...) {
        // The exception is kept and handled below, after the check that the viewer still exists.
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        log::warning(u"ExpenseImage", QStringLiteral("delete failed: ") + describeException(failure));
        showMessage(saveFailed().current());
        co_return;
    }
    // The item, its lookup and its page leave at the same position, so the indexes of the
    // remaining ones still match across the three lists.
    _items.removeAt(at);
    _paths.removeAt(at);
    ExpenseImageViewerPage* page = _pages.takeAt(at);
    _stack->removeWidget(page);
    page->deleteLater();
    // Deleting the last of three pages moves _index from 2 to 1. Deleting the first leaves it at
    // 0, which is now the following picture; showPage then starts its lookup if it was not visited
    // before.
    if (_index > pageCount() - 1) _index = std::max(0, pageCount() - 1);
    if (pageCount() > 0) {
        showPage(_index);
    } else {
        closeViewer();
    }
}

// Copies the image file as it is to a place the user chooses; the band with the expense details is
// not part of a saved picture.
QCoro::Task<void> ExpenseImageViewerScreen::save() {
    using namespace expense_image_texts;
    if (_busy || pageCount() == 0) co_return;
    QPointer<ExpenseImageViewerScreen> self(this);
    setBusy(true);
    const QString kind = currentKind();
    std::optional<QString> path = co_await loadFor(_index);
    if (!self) co_return;
    // No message is needed here: the page waits on the same lookup and shows the not-available
    // text itself.
    if (!path) {
        setBusy(false);
        co_return;
    }
    // Stands unless a later step replaces it, so an exception is reported as failed without
    // setting it in the handler.
    QString result = QStringLiteral("failed");
    try {
        std::shared_ptr<FileDialogs> dialogs = _container.read(fileDialogsProvider);
        const QString chosen = dialogs->saveFile(this, savePhoto().current(), suggestedFileName(),
                                                 {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")});
        // The viewer can be closed while the file dialog is open.
        if (!self) co_return;
        if (chosen.isEmpty()) {
            result = QStringLiteral("cancelled");
        } else {
            // The dialog asked before replacing a file of that name.
            if (QFile::exists(chosen)) QFile::remove(chosen);
            // QFile::copy reports failure by its return value; throwing sends it through the same
            // handler as an error from the dialog.
            if (!QFile::copy(*path, chosen)) throw std::runtime_error("copy failed");
            result = QStringLiteral("success");
            showMessage(saved().current());
        }
    } catch (const std::exception& error) {
        log::warning(u"ExpenseImage", QStringLiteral("save failed: ") + QString::fromUtf8(error.what()));
        showMessage(saveFailed().current());
    }
    AnalyticsService::instance().logExpenseImageSaved(kind, result);
    if (self) setBusy(false);
}

// Puts the picture into a folder of its own, plain or with the expense details drawn on it, and
// hands that file to the share sheet. The question about the mode comes before setBusy, so
// cancelling it leaves nothing to undo.
QCoro::Task<void> ExpenseImageViewerScreen::share() {
    using namespace expense_image_texts;
    if (_busy || pageCount() == 0) co_return;
    QPointer<ExpenseImageViewerScreen> self(this);
    QWidget* window = this->window();
    const QRectF anchor(_shareButton->mapTo(window, QPoint(0, 0)), QSizeF(_shareButton->size()));
    // The button is measured before anything is waited for. When it is hidden with the bars, no
    // anchor is passed and shareOriginFrom works from the window's size alone.
    const QRectF origin = shareOriginFrom(QSizeF(window->size()), _shareButton->isVisible() ? std::optional(anchor) : std::nullopt);
    ExpenseShareMode mode = ExpenseShareMode::imageOnly;
    // Without an expense there are no details to draw, so the question is skipped and the image
    // goes out as it is.
    if (_expense) {
        std::optional<ExpenseShareMode> picked = co_await ExpenseShareModeSheet::ask(this);
        if (!self || !picked) co_return;
        mode = *picked;
    }
    std::optional<ExpenseShareOverlayInfo> info;
    if (mode == ExpenseShareMode::withInfo) info = computeOverlay();
    setBusy(true);
    // The name and kind are taken before the lookup is awaited, because the user can change the
    // page during it and they have to describe the picture that was asked for.
    const QString name = suggestedFileName();
    const QString kind = currentKind();
    std::optional<QString> path = co_await loadFor(_index);
    if (!self) co_return;
    if (!path) {
        setBusy(false);
        co_return;
    }
    // Declared outside the try block so that the failure branch below can release the folder.
    QString folder;
    bool failed = false;
    try {
        folder = ReceiptShareFolders::instance().create();
        QString target;
        QString mimeType = QStringLiteral("image/jpeg");
        // Also taken when the details were asked for but computeOverlay gave none: the plain photo
        // is shared instead of nothing.
        if (mode == ExpenseShareMode::imageOnly || !info) {
            target = QDir(folder).filePath(name);
            if (!QFile::copy(*path, target)) throw std::runtime_error("copy failed");
        } else {
            QFile source(*path);
            if (!source.open(QIODevice::ReadOnly)) throw std::runtime_error("the photo cannot be read");
            const Result<ExpenseShareRenderResult> rendered = ExpenseImageShareRenderer::render(source.readAll(), *info);
            if (!rendered.isSuccess()) throw std::runtime_error(rendered.failure().message.toStdString());
            const ExpenseShareRenderResult& picture = rendered.value();
            // The renderer decides between PNG and JPEG, so the file's name and the MIME type both
            // follow its result and not the source file.
            target = QDir(folder).filePath(ExpenseImageFileName::withInfo(name, picture.isPng));
            mimeType = picture.isPng ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
            QSaveFile out(target);
            // QSaveFile writes to a temporary file and puts it in place on commit, so the share
            // target cannot be given a half-written picture. A short write counts as a failure
            // too.
            if (!out.open(QIODevice::WriteOnly) || out.write(picture.bytes) != picture.bytes.size() || !out.commit())
                throw std::runtime_error("the shared picture cannot be written");
        }
        std::shared_ptr<ShareSheet> sheet = _container.read(shareSheetProvider);
        const ShareSheetResult shared = co_await sheet->share(window, target, mimeType, origin);
        AnalyticsService::instance().captureEvent(
            QStringLiteral("expense_image_shared"),
            Json{{"mode", mode == ExpenseShareMode::withInfo ? "with_info" : "image_only"}, {"kind", kind.toStdString()}});
        // A target that may still read the file keeps its folder until the
        // next share or the end of the program.
        if (shared.completed) ReceiptShareFolders::instance().release(folder);
    } catch (const std::exception& error) {
        log::warning(kTag, QStringLiteral("share failed: ") + QString::fromUtf8(error.what()));
        failed = true;
    }
    if (failed) {
        // The folder name is still empty when creating it was what failed. The release does not
        // need the viewer and so happens even after it was closed; the message does need it.
        if (!folder.isEmpty()) ReceiptShareFolders::instance().release(folder);
        if (self) showMessage(saveFailed().current());
    }
    if (self) setBusy(false);
}

}  // namespace quillet
