/*
 * Shows the dry run of an analysed spreadsheet as three stacked pages (spinner, error, content)
 * and hands back the result of the import, or nothing. The constructor builds the pages and
 * listens to the view model's provider; each stateChanged then runs render(), which picks the page
 * and passes the state on to buildContent() and renderContent(). Clicks travel the other way as
 * intents, so the category choices live in the state and not here. Cancel, Close and a completed
 * import all end in finish(), which signals at most once, and open() wraps the whole exchange in
 * one awaitable call.
 */
#include "features/spreadsheet/presentation/desktop/smart_import_preview_screen.h"

#include "base/fire_and_forget.h"
#include "core/currency/currency_formatter.h"
#include "core/currency/currency_provider.h"
#include "core/router/navigator.h"
#include "features/spreadsheet/presentation/desktop/smart_import_category_mapping_row.h"
#include "features/spreadsheet/presentation/desktop/smart_import_preview_row.h"
#include "features/spreadsheet/presentation/smart_import_preview_texts.h"
#include "features/spreadsheet/presentation/smart_import_preview_view_model.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/page_header.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace quillet {

namespace texts = smart_import_preview_texts;

namespace {

QLabel* previewChip(const QString& text, const QString& objectName, const QColor& colour, QWidget* parent) {
    QLabel* chip = plainLabel(text, objectName, parent, 12, QFont::DemiBold);
    chip->setWordWrap(false);
    // The fill is the text colour at alpha 30 of 255, about 12 percent. HexArgb puts the alpha
    // first: a colour of #112233 gives the background #1e112233.
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                            .arg(colour.name(), QColor(colour.red(), colour.green(), colour.blue(), 30).name(QColor::HexArgb)));
    return chip;
}

QLabel* previewIcon(const QString& name, const QColor& colour, QWidget* parent) {
    auto* icon = new QLabel(parent);
    // The icon is flattened to a pixmap in the given colour, so a later change of colours does not
    // reach it.
    icon->setPixmap(IconFont::icon(name, colour, 18).pixmap(18, 18));
    return icon;
}

}  // namespace

// The pages are built before the provider is listened to, because that call fires at once and
// render() already needs _pages, _errorText and _contentColumn. The analysis and the commit
// function are moved into members first, so the body has to read the members and not the
// parameters.
SmartImportPreviewScreen::SmartImportPreviewScreen(ProviderContainer& container, SmartImportAnalysis analysis,
                                                   SmartImportCommit onCommit, QWidget* parent)
    : QWidget(parent), _container(container), _analysis(std::move(analysis)), _onCommit(std::move(onCommit)) {
    setObjectName(QStringLiteral("SmartImportPreviewScreen"));
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    column->addWidget(new PageHeader(texts::title(), this));

    auto* body = new QWidget(this);
    _pages = new QStackedLayout(body);

    _loadingPage = new QWidget(body);
    auto* loading = new QVBoxLayout(_loadingPage);
    loading->addWidget(new ProgressSpinner(32, _loadingPage), 0, Qt::AlignCenter);
    // The first page added to a QStackedLayout becomes the current one, so the spinner shows until
    // render() picks another.
    _pages->addWidget(_loadingPage);

    // The error body: an icon, the message, and Close.
    _errorPage = new QWidget(body);
    _errorPage->setObjectName(QStringLiteral("smartImportErrorBody"));
    auto* error = new QVBoxLayout(_errorPage);
    error->addStretch(1);
    error->addWidget(previewIcon(QStringLiteral("error_outline"), AppColors::danger, _errorPage), 0, Qt::AlignCenter);
    // Starts empty; render() fills in the message when the error state arrives.
    _errorText = plainLabel(QString(), QStringLiteral("smartImportErrorText"), _errorPage);
    _errorText->setAlignment(Qt::AlignCenter);
    error->addWidget(_errorText);
    auto* close = new QPushButton(texts::close(), _errorPage);
    close->setObjectName(QStringLiteral("smartImportErrorClose"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    error->addWidget(close, 0, Qt::AlignCenter);
    error->addStretch(1);
    _pages->addWidget(_errorPage);

    _contentPage = new QWidget(body);
    auto* content = new QVBoxLayout(_contentPage);
    content->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(_contentPage);
    scroll->setObjectName(QStringLiteral("smartImportContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _contentBody = new QWidget(scroll);
    // This column stays empty for now. buildContent() takes an empty column as the sign that it
    // has not run yet, so nothing may be added here.
    _contentColumn = new QVBoxLayout(_contentBody);
    _contentColumn->setContentsMargins(0, 0, 8, 0);
    _contentColumn->setSpacing(10);
    scroll->setWidget(_contentBody);
    content->addWidget(scroll, 1);

    // The buttons sit outside the scroll area, so they stay in view however long the list of
    // unmapped categories is.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    _cancel = new QPushButton(texts::cancel(), _contentPage);
    _cancel->setObjectName(QStringLiteral("smartImportCancel"));
    _cancel->setProperty("outlined", true);
    _cancel->setMinimumHeight(48);
    connect(_cancel, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    buttons->addWidget(_cancel, 1);
    // The count covers all parsed entries and not just the rows on show: with 12 entries the page
    // lists 5, but the button says 12.
    _import = new QPushButton(texts::importButton(int(_analysis.parseResult.entries.size())), _contentPage);
    _import->setObjectName(QStringLiteral("smartImportConfirm"));
    _import->setMinimumHeight(48);
    _import->setDefault(true);
    // The spinner is laid out inside the button itself. renderContent() clears the button's text
    // while the spinner shows, so the two do not overlap.
    auto* spinnerHolder = new QHBoxLayout(_import);
    spinnerHolder->setContentsMargins(0, 0, 0, 0);
    _importSpinner = new ProgressSpinner(20, _import);
    _importSpinner->setObjectName(QStringLiteral("smartImportConfirmProgress"));
    _importSpinner->hide();
    spinnerHolder->addWidget(_importSpinner, 0, Qt::AlignCenter);
    // A second press does no harm: the view model confirms only from the loaded state and leaves
    // that state before it starts to wait.
    connect(_import, &QPushButton::clicked, this, [this] {
        if (_viewModel) _viewModel->send(ConfirmSmartImport{});
    });
    buttons->addWidget(_import, 2);
    content->addLayout(buttons);
    _pages->addWidget(_contentPage);
    column->addWidget(body, 1);

    // Listening keeps the view model while the page shows it.
    _container.listen(smartImportPreviewViewModelProvider(_args().get()), this,
                      [this](const std::shared_ptr<SmartImportPreviewViewModel>& viewModel) {
                          // The provider can deliver again. Without this disconnect an earlier
                          // view model would still trigger render(), or the same one would trigger
                          // it twice. The old object is still alive here because _viewModel holds
                          // it until the next line.
                          if (_viewModel) disconnect(_viewModel.get(), nullptr, this, nullptr);
                          _viewModel = viewModel;
                          connect(_viewModel.get(), &SmartImportPreviewViewModel::stateChanged, this,
                                  &SmartImportPreviewScreen::render);
                          // The view model may have changed state before the connection was made,
                          // so the present state is drawn by hand.
                          render();
                      },
                      /*fireImmediately=*/true);
}

// The page can be destroyed in the middle of a save, so the filter on the window is taken off
// here.
SmartImportPreviewScreen::~SmartImportPreviewScreen() { guardWindow(false); }

const std::shared_ptr<const SmartImportPreviewArgs>& SmartImportPreviewScreen::_args() {
    // The provider is keyed by the address of this object, so a second one would mean a second
    // view model with its own state. The analysis is copied and not moved, since the page goes on
    // reading _analysis to draw itself.
    if (!_argsObject) _argsObject = SmartImportPreviewArgs::create(_analysis, _onCommit);
    return _argsObject;
}

bool SmartImportPreviewScreen::isSaving() const {
    // Asks the view model's state instead of keeping a flag. The answer is therefore already false
    // when render() handles a completed import, which is what lets finish() pass.
    return _viewModel && std::holds_alternative<SmartImportPreviewSaving>(_viewModel->state());
}

void SmartImportPreviewScreen::render() {
    if (!_viewModel) return;
    const SmartImportPreviewUiState& state = _viewModel->state();
    // Runs for each state, so leaving the saving state in any direction also releases the window.
    guardWindow(std::holds_alternative<SmartImportPreviewSaving>(state));
    if (const auto* loaded = std::get_if<SmartImportPreviewLoaded>(&state)) {
        buildContent(loaded->categories);
        renderContent(loaded->categoryOverrides, false);
        _pages->setCurrentWidget(_contentPage);
    } else if (const auto* saving = std::get_if<SmartImportPreviewSaving>(&state)) {
        buildContent(saving->categories);
        renderContent(saving->categoryOverrides, true);
        _pages->setCurrentWidget(_contentPage);
    } else if (const auto* error = std::get_if<SmartImportPreviewError>(&state)) {
        _errorText->setText(error->message);
        _pages->setCurrentWidget(_errorPage);
    } else {
        _pages->setCurrentWidget(_loadingPage);
        // Loading and completed share the spinner page. A completed state has no page of its own:
        // the spinner stays up while the page closes with a copy of the result.
        if (const auto* completed = std::get_if<SmartImportPreviewCompleted>(&state)) finish(completed->result);
    }
}

// The rows and the matching section depend on the analysis only, so they
// are built once; later states change selections and enabled controls.
void SmartImportPreviewScreen::buildContent(const QList<Category>& categories) {
    // Since the first call fills the column, later calls return here, and the drop-downs keep the
    // categories of that first call.
    if (_contentColumn->count() > 0) return;
    const AppColors& colours = AppColors::of(this);

    auto* source = new QHBoxLayout();
    source->setSpacing(8);
    source->addWidget(_analysis.fromCache ? previewIcon(QStringLiteral("bookmark"), AppColors::primary, _contentBody)
                                          : previewIcon(QStringLiteral("auto_awesome"), AppColors::primary, _contentBody));
    QLabel* sourceText = plainLabel(texts::sourceLine(_analysis.recipe.sheet, _analysis.fromCache),
                                    QStringLiteral("smartImportSource"), _contentBody, 14, QFont::DemiBold);
    source->addWidget(sourceText, 1);
    _contentColumn->addLayout(source);

    auto* chips = new QHBoxLayout();
    chips->setSpacing(8);
    chips->addWidget(previewChip(texts::countsChip(_analysis.expenseCount(), _analysis.incomeCount()),
                                 QStringLiteral("smartImportCountsChip"), AppColors::primaryDark, _contentBody));
    // The chip appears only when something was left out; a count of zero adds nothing to the row.
    if (const int leftOut = _analysis.leftOutCount(); leftOut > 0)
        chips->addWidget(previewChip(texts::leftOutChip(leftOut), QStringLiteral("smartImportLeftOutChip"), AppColors::amber,
                                     _contentBody));
    chips->addStretch(1);
    _contentColumn->addLayout(chips);

    auto* divider = new QFrame(_contentBody);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(colours.divider.name()));
    _contentColumn->addWidget(divider);

    const QList<RecipeEntry>& entries = _analysis.parseResult.entries;
    // Kept in a local so that the formatter lives through the loop that dereferences it.
    const std::shared_ptr<const CurrencyFormatter> formatter = _container.read(currencyFormatterProvider);
    // With 12 entries this builds rows 0 to 4 and the line below counts the other 7; with 3
    // entries it builds three rows and no such line. The explicit qsizetype is needed because the
    // list size and the int constant differ in type.
    for (qsizetype index = 0; index < std::min<qsizetype>(entries.size(), kPreviewRows); ++index)
        _contentColumn->addWidget(new SmartImportPreviewRow(entries[index], *formatter, _contentBody));
    if (entries.size() > kPreviewRows) {
        QLabel* more = mutedLabel(texts::moreLine(int(entries.size()) - kPreviewRows), QStringLiteral("smartImportMore"),
                                  _contentBody);
        _contentColumn->addWidget(more);
    }

    // The mapping rows are appended in the order of this list, and renderContent() pairs them with
    // the names by index. The two must keep the same order.
    const QStringList unmapped = _analysis.unmappedCategories();
    if (!unmapped.isEmpty()) {
        _contentColumn->addSpacing(8);
        _contentColumn->addWidget(plainLabel(texts::matchingHeading(int(unmapped.size())), QStringLiteral("smartImportMatchingHeading"),
                                             _contentBody, 15, QFont::DemiBold));
        for (const QString& name : unmapped) {
            auto* row = new SmartImportCategoryMappingRow(
                name, categories,
                [this, name](const QString& categoryId) {
                    // The name is captured by value because the callback runs long after the loop.
                    // The choice goes to the state first and comes back to the row through
                    // render() and showCategory().
                    if (_viewModel) _viewModel->send(ChangeSmartImportCategory{name, categoryId});
                },
                _contentBody);
            _mappingRows.append(row);
            _contentColumn->addWidget(row);
        }
    }
    // Takes up the spare height, so that a short list stays at the top.
    _contentColumn->addStretch(1);
}

// Only changes widgets that exist already, so it can run for each new state. buildContent() has to
// come first, or there are no mapping rows to update.
void SmartImportPreviewScreen::renderContent(const QMap<QString, QString>& overrides, bool saving) {
    const QStringList unmapped = _analysis.unmappedCategories();
    // Bounded by both lists, so neither index can run past its end.
    for (qsizetype index = 0; index < _mappingRows.size() && index < unmapped.size(); ++index) {
        // A name without an override gives an empty string here, as QMap::value() does for an
        // absent key.
        _mappingRows[index]->showCategory(overrides.value(unmapped[index]));
        _mappingRows[index]->setChoosable(!saving);
    }
    _cancel->setEnabled(!saving);
    _import->setEnabled(!saving);
    _import->setText(saving ? QString() : texts::importButton(int(_analysis.parseResult.entries.size())));
    _importSpinner->setVisible(saving);
}

void SmartImportPreviewScreen::finish(std::optional<ImportResult> result) {
    // The first caller wins. If Cancel has finished the page and a close event follows, the second
    // call returns here and neither replaces the result nor signals again. During a save the call
    // is refused altogether.
    if (_finished || isSaving()) return;
    _finished = true;
    // Stored before the signal, because the listeners in open() read result() as soon as it
    // arrives.
    _result = std::move(result);
    emit finished();
}

// A page inside the navigator is not a window: closing the window goes to
// the window, so the page watches it while the import runs.
void SmartImportPreviewScreen::guardWindow(bool saving) {
    QWidget* target = saving ? window() : nullptr;
    // Repeated calls with the same target change nothing, so the filter is installed once for a
    // save.
    if (target == _guardedWindow) return;
    if (_guardedWindow) _guardedWindow->removeEventFilter(this);
    _guardedWindow = target;
    // A page that is its own window needs no filter: its closeEvent() does the refusing.
    if (_guardedWindow && _guardedWindow != this) _guardedWindow->installEventFilter(this);
}

bool SmartImportPreviewScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _guardedWindow && event->type() == QEvent::Close && isSaving()) {
        // Both steps count: ignoring the event tells Qt that the close was refused, and returning
        // true keeps it from the window's own handler.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SmartImportPreviewScreen::closeEvent(QCloseEvent* event) {
    if (isSaving()) {
        event->ignore();
        return;
    }
    // Closing counts as cancelling, unless finish() has already run; then the earlier result
    // stands.
    finish(std::nullopt);
    QWidget::closeEvent(event);
}

QCoro::Task<std::optional<ImportResult>> SmartImportPreviewScreen::open(QWidget* context, ProviderContainer& container,
                                                                       SmartImportAnalysis analysis, SmartImportCommit onCommit) {
    // The navigator around the context comes first, then the root one. Only when both are absent
    // does the page open as a window.
    Navigator* navigator = Navigator::of(context);
    if (!navigator) navigator = desktopRootNavigatorKey.currentNavigator();
    if (!navigator) {
        // The context is the parent and may delete the window during the wait. The guarded pointer
        // is then null, and the call ends without a result.
        QPointer<SmartImportPreviewScreen> screen =
            new SmartImportPreviewScreen(container, std::move(analysis), std::move(onCommit), context);
        screen->setWindowFlag(Qt::Window);
        screen->setWindowModality(Qt::WindowModal);
        // The object has to outlive its closing, since result() is read after the wait;
        // deleteLater() disposes of it afterwards.
        screen->setAttribute(Qt::WA_DeleteOnClose, false);
        screen->show();
        co_await qCoro(screen.data(), &SmartImportPreviewScreen::finished);
        if (!screen) co_return std::nullopt;
        std::optional<ImportResult> result = screen->result();
        screen->deleteLater();
        co_return result;
    }
    auto* screen = new SmartImportPreviewScreen(container, std::move(analysis), std::move(onCommit));
    // Shared by this coroutine and the handler below. The result is copied out before the pop, so
    // it can be read without the screen. It stays empty when the page is left by another way than
    // finish().
    auto result = std::make_shared<std::optional<ImportResult>>();
    QPointer<QWidget> host(navigator->widget());
    connect(screen, &SmartImportPreviewScreen::finished, screen, [screen, result, host, navigator] {
        *result = screen->result();
        // Pops only while this page is on top; otherwise another page would be removed in its
        // place. The navigator pointer is used only if its widget still exists.
        if (host && navigator->topScreen() == screen) navigator->pop();
    });
    // The task is held and awaited further down, because the pop guard has to be set before the
    // wait begins.
    QCoro::Task<QVariant> page = navigator->pushScreenForResult(screen, QStringLiteral("/settings/data/smart-import"), PageKind::bottom);
    // Back and Escape ask the guard: refused while the import runs.
    navigator->setPopGuard(screen, [guarded = QPointer<SmartImportPreviewScreen>(screen)] { return !guarded || !guarded->isSaving(); });
    co_await std::move(page);
    // The value of the page task itself is not used; what the handler stored is the answer.
    co_return *result;
}

}  // namespace quillet
