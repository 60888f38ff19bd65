/*
 * Builds the search page of one ledger and keeps it in step with its controller. User input goes
 * to the controller, either directly from the query field or through a sheet opened by a chip; the
 * controller's changed signal then leads to render(), which redraws chips, summary and list from
 * the controller's state. The list is the costly part, so the search generation and partial flag
 * of the last fill decide whether the model is refilled, continued or left alone. A change of
 * currency takes a shorter path that repaints figures without touching the rows. Opening a row
 * waits for the pushed page and may search again afterwards.
 */
#include "features/expense_search/presentation/desktop/expense_search_screen.h"

#include "features/expense_search/presentation/expense_tab_texts.h"

#include "core/router/navigator.h"
#include "base/fire_and_forget.h"
#include "core/currency/currency_formatter.h"
#include "features/expense_search/domain/expense_search_labels.h"
#include "features/expense_search/presentation/desktop/expense_search_delegate.h"
#include "features/expense_image/presentation/widgets/expense_list_image_strips.h"
#include "features/expense_search/presentation/desktop/expense_search_sheets.h"
#include "features/expense_search/presentation/expense_search_controller.h"
#include "features/expense_search/presentation/expense_search_results_model.h"
#include "features/expense/presentation/ledger_entry_result.h"
#include "features/expense/presentation/widgets/expense_row_symbol.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "features/payment_method/presentation/payment_method_type_labels.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "services/analytics/analytics_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/page_header.h"
#include "widgets/progress_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillet {

using namespace search;

namespace {

// The chip style sheet in addChip spells this colour again as #00B4B4 and rgba(0,180,180), 0xB4
// being 180, so the three have to change together.
const QColor kExpenseSearchScreenAccent(0x00, 0xB4, 0xB4);
const QColor kExpenseSearchScreenIncomeGreen(0x22, 0xC5, 0x5E);

// A widget of the last render; it may be the one whose click led here, so
// it goes later, unnamed and hidden meanwhile.
void retire(QWidget* widget) {
    // A layout item that is a stretch has no widget, so renderChips passes null here for the one
    // at the end of the chip row.
    if (!widget) return;
    // With the name gone, a lookup by object name finds the replacement and not the widget still
    // waiting for deletion.
    widget->setObjectName(QString());
    widget->hide();
    widget->deleteLater();
}

// These values are indexes into _stack, so their order must match the order in which the
// constructor adds the failure view, the spinner, the list and the empty state.
enum SearchPage { searchFailurePage = 0, searchLoadingPage, searchResultsPage, searchEmptyPage };

// A function and not a constant, so that the text is chosen at each call and not once at program
// start.
QString expenseLabel() { return tr3(QStringLiteral("지출"), QStringLiteral("支出"), QStringLiteral("Expense")); }
QString incomeLabel() { return tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income")); }

// Plain text format keeps Qt from guessing at markup. A caller that wants rich text has to switch
// the format itself, as renderSummary does for the totals.
QLabel* textLabel(const QString& objectName, QWidget* parent, int pixelSize, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

}  // namespace

ExpenseSearchScreen::ExpenseSearchScreen(ProviderContainer& container, const QVariantMap& arguments, QWidget* parent)
    : QWidget(parent),
      _container(container),
      _controller(new ExpenseSearchController(container, ExpenseSearchParameters::fromArguments(arguments), this)),
      _formatter(container, this, [this] { followCurrency(); }) {
    setObjectName(QStringLiteral("ExpenseSearchScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageHeader(tr3(QStringLiteral("검색"), QStringLiteral("検索"), QStringLiteral("Search")), this));

    // Query field.
    auto* queryRow = new QHBoxLayout;
    queryRow->setContentsMargins(16, 8, 16, 8);
    _query = new QLineEdit(this);
    _query->setObjectName(QStringLiteral("searchQueryField"));
    _query->setPlaceholderText(tr3(QStringLiteral("사용처, 메모로 검색"), QStringLiteral("利用先、メモで検索"),
                                   QStringLiteral("Search by store or memo")));
    _query->addAction(IconFont::icon(QStringLiteral("search"), AppColors::of(this).textSecondary, 18), QLineEdit::LeadingPosition);
    _query->setMinimumHeight(40);
    _clear = new QToolButton(_query);
    _clear->setObjectName(QStringLiteral("searchClearButton"));
    _clear->setIcon(IconFont::icon(QStringLiteral("close"), AppColors::of(this).textSecondary, 16));
    _clear->setCursor(Qt::PointingHandCursor);
    _clear->setAutoRaise(true);
    _clear->hide();
    auto* queryLayout = new QHBoxLayout(_query);
    queryLayout->setContentsMargins(0, 0, 6, 0);
    queryLayout->addStretch(1);
    queryLayout->addWidget(_clear);
    queryRow->addWidget(_query);
    layout->addLayout(queryRow);
    // textEdited reports typing but not changes made by code. The clear button's handler therefore
    // has to hide the button and tell the controller itself, and emptying the field there does not
    // start a second query through this path.
    connect(_query, &QLineEdit::textEdited, this, [this](const QString& text) {
        _clear->setVisible(!text.isEmpty());
        _controller->setQueryText(text);
    });
    connect(_clear, &QToolButton::clicked, this, [this] {
        _query->clear();
        _clear->hide();
        _controller->clearQuery();
    });

    // Filter chips.
    auto* chipScroll = new QScrollArea(this);
    chipScroll->setObjectName(QStringLiteral("searchFilterBar"));
    chipScroll->setFrameShape(QFrame::NoFrame);
    // The holder takes the width of the scroll area while the chips fit, and the row scrolls
    // sideways once they need more.
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(48);
    auto* chipHolder = new QWidget(chipScroll);
    _chips = new QHBoxLayout(chipHolder);
    _chips->setContentsMargins(16, 4, 16, 4);
    _chips->setSpacing(8);
    chipScroll->setWidget(chipHolder);
    layout->addWidget(chipScroll);

    // Summary bar.
    _summary = new QWidget(this);
    _summary->setObjectName(QStringLiteral("searchSummaryBar"));
    auto* summaryRow = new QHBoxLayout(_summary);
    summaryRow->setContentsMargins(16, 6, 16, 6);
    _summaryCount = textLabel(QStringLiteral("summaryCount"), _summary, 13, QFont::Medium);
    _summaryExcluded = textLabel(QStringLiteral("summaryExcluded"), _summary, 11);
    _summaryTotals = textLabel(QStringLiteral("summaryTotals"), _summary, 14, QFont::DemiBold);
    summaryRow->addWidget(_summaryCount);
    // The stretch goes to the middle label, which pushes the totals to the right edge.
    summaryRow->addWidget(_summaryExcluded, 1);
    summaryRow->addWidget(_summaryTotals);
    layout->addWidget(_summary);

    // List area.
    _stack = new QStackedWidget(this);
    // The four addWidget calls on the stack from here on give the pages the indexes named in
    // SearchPage.
    _stack->addWidget(buildFailureView());
    auto* loading = new QWidget(_stack);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(32, loading), 0, Qt::AlignCenter);
    _stack->addWidget(loading);
    _list = new QListView(_stack);
    _list->setObjectName(QStringLiteral("searchResults"));
    _list->setFrameShape(QFrame::NoFrame);
    // Row heights differ: a day header is 36 pixels, a flat row 60, and photo strips can add to an
    // expense row. With uniform sizes the view would apply the first row's height to the whole
    // list.
    _list->setUniformItemSizes(false);
    _list->setMouseTracking(true);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _model = new ExpenseSearchResultsModel(this);
    _delegate = new ExpenseSearchDelegate(this);
    _list->setModel(_model);
    _list->setItemDelegate(_delegate);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    connect(_list, &QListView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
    // The receipt and photo memos under each expense row; a tile opens the viewer.
    _imageStrips = new ExpenseListImageStrips(_container, _controller->ledger().sharedGroupId, this);
    // The strips ask for the expense of a row and for the place below its content. That place
    // depends on whether the row uses the flat layout, so the model's entry is consulted at each
    // call.
    _imageStrips->attach(
        _list, [this](const QModelIndex& index) { return _model->expenseAt(index.row()); },
        [this](const QModelIndex& index, const QRect& rowRect) {
            return ExpenseSearchDelegate::imageStripArea(rowRect, _model->entryAt(index.row()).flat);
        },
        ExpenseSearchDelegate::kImageStripInset);
    // The view answers this signal by laying out its items again, whichever index it carries, so
    // an empty index is enough to make room for strips whose height has changed.
    connect(_imageStrips, &ExpenseListImageStrips::stripsChanged, this,
            [this] { Q_EMIT _delegate->sizeHintChanged(QModelIndex()); });
    _stack->addWidget(_list);
    _stack->addWidget(buildEmptyState());
    layout->addWidget(_stack, 1);

    // A value that is still loading or has failed leaves the last resolver in place, so the
    // payment method chip does not lose its name during a reload. Assigning to the filled optional
    // also keeps the object's address, which the delegate holds as a plain pointer.
    _container.listen(paymentMethodResolverProvider(paymentMethodScopeFor(_controller->ledger())), this,
                      [this](const AsyncValue<PaymentMethodResolver>& value) {
                          if (value.hasValue()) _paymentMethods = *value;
                          render();
                      });
    // Takes a resolver that is already loaded, so that the first render can use it without waiting
    // for the next notification.
    const AsyncValue<PaymentMethodResolver> resolver =
        _container.read(paymentMethodResolverProvider(paymentMethodScopeFor(_controller->ledger())));
    if (resolver.hasValue()) _paymentMethods = *resolver;

    // Connected before start(), so that a change reported while starting is not missed. render()
    // touches the stack, model, delegate and strips, so this has to come after they are created.
    connect(_controller, &ExpenseSearchController::changed, this, [this] { render(); });
    _controller->start();
    render();
}

ExpenseSearchScreen::~ExpenseSearchScreen() = default;

// Focus is requested once, on the first show, and a later return to the page leaves the focus
// where it is. The call is queued so that it runs after the show event has been handled, and the
// guarded pointer covers a field deleted before then.
void ExpenseSearchScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_focusRequested || !_controller->parameters().autoFocus) return;
    _focusRequested = true;
    QPointer<QLineEdit> field(_query);
    QMetaObject::invokeMethod(this, [field] { if (field) field->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

QWidget* ExpenseSearchScreen::buildFailureView() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("searchSharedFailure"));
    auto* layout = new QVBoxLayout(view);
    // One part of the spare height goes above and two below, so the message sits a little above
    // the middle: with 300 spare pixels, 100 are above it and 200 below.
    layout->addStretch(1);
    auto* icon = new QLabel(view);
    icon->setPixmap(IconFont::icon(QStringLiteral("error_outline"), AppColors::danger, 48).pixmap(48, 48));
    layout->addWidget(icon, 0, Qt::AlignCenter);
    QLabel* text = textLabel(QStringLiteral("searchFailureText"), view, 15);
    text->setText(tr3(QStringLiteral("가계부 지출을 불러오지 못했어요."), QStringLiteral("家計簿支出を読み込めませんでした。"),
                      QStringLiteral("Could not load ledger expenses.")));
    layout->addWidget(text, 0, Qt::AlignCenter);
    auto* retry = new QPushButton(tr3(QStringLiteral("다시 시도"), QStringLiteral("再試行"), QStringLiteral("Retry")), view);
    retry->setObjectName(QStringLiteral("searchRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { _controller->retrySharedLoad(); });
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch(2);
    return view;
}

// The icon and both texts stay blank here. renderList fills them before it shows this page,
// because they depend on why there are no rows.
QWidget* ExpenseSearchScreen::buildEmptyState() {
    auto* view = new QWidget(this);
    view->setObjectName(QStringLiteral("searchEmptyState"));
    auto* layout = new QVBoxLayout(view);
    layout->addStretch(1);
    _emptyIcon = new QLabel(view);
    layout->addWidget(_emptyIcon, 0, Qt::AlignCenter);
    _emptyTitle = textLabel(QStringLiteral("searchEmptyTitle"), view, 17, QFont::DemiBold);
    _emptyLine = textLabel(QStringLiteral("searchEmptyLine"), view, 13);
    layout->addWidget(_emptyTitle, 0, Qt::AlignCenter);
    layout->addWidget(_emptyLine, 0, Qt::AlignCenter);
    layout->addStretch(2);
    return view;
}

// An active filter is reason enough to show the chip, even with no resolver loaded or no history
// in it. Otherwise the results would be narrowed by a filter that the chip row does not show.
bool ExpenseSearchScreen::hasPaymentMethodHistory() const {
    return _controller->paymentMethodFilter() || (_paymentMethods && _paymentMethods->hasAnyHistory());
}

// Runs on every change the controller reports, so each part must be repeatable. Chips are rebuilt
// each time, while renderList avoids refilling rows that are already right.
void ExpenseSearchScreen::render() {
    renderChips();
    renderSummary();
    renderList();
}

// Appends one chip whose look is fixed at creation, since a change of state replaces the chip at
// the next render. Calls must come before the closing stretch in renderChips, because the chip
// goes to the end of the layout.
void ExpenseSearchScreen::addChip(const QString& objectName, const QString& icon, const QString& label, bool selected,
                                  void (ExpenseSearchScreen::*open)()) {
    const AppColors& colors = AppColors::of(this);
    auto* chip = new QPushButton(IconFont::icon(icon, selected ? kExpenseSearchScreenAccent : colors.textSecondary, 16), label, this);
    chip->setObjectName(objectName);
    chip->setProperty("selected", selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(
        selected ? QStringLiteral("QPushButton { background: rgba(0,180,180,0.12); border: 1px solid #00B4B4; border-radius: 16px;"
                                  " color: #00B4B4; font-weight: 600; padding: 6px 12px; }")
                 : QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 16px; color: %3; padding: 6px 12px; }")
                       .arg(cssColour(colors.surfaceMuted), cssColour(colors.border), cssColour(colors.textPrimary)));
    connect(chip, &QPushButton::clicked, this, open);
    _chips->insertWidget(_chips->count(), chip);
}

void ExpenseSearchScreen::renderChips() {
    // takeAt hands over the layout item, which must be deleted here, but not its widget. The
    // widget goes through retire() because a reset or sheet opened from a chip can lead back here
    // while that chip is still handling its click.
    while (QLayoutItem* item = _chips->takeAt(0)) {
        retire(item->widget());
        delete item;
    }
    const ExpenseSearchController& c = *_controller;
    const bool both = c.showExpenses() && c.showIncomes();
    // With both types shown the chip reads "Expense·Income" and is not highlighted, as nothing is
    // filtered out. With one type it carries that type's name and is highlighted.
    addChip(QStringLiteral("chipEntryTypes"), QStringLiteral("swap_vert"),
            both ? expenseLabel() + QStringLiteral("·") + incomeLabel() : (c.showExpenses() ? expenseLabel() : incomeLabel()),
            !both, &ExpenseSearchScreen::openEntryTypeSheet);
    // Not highlighted in any state, since some order is in force at all times; the arrow shows its
    // direction.
    addChip(QStringLiteral("chipSort"), c.isAscending() ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"),
            label(c.sortOption()), false, &ExpenseSearchScreen::openSortSheet);
    addChip(QStringLiteral("chipPeriod"), QStringLiteral("calendar_today"),
            periodChipLabel(c.period(), c.customStart(), c.customEnd()), c.period() != PeriodFilter::all,
            &ExpenseSearchScreen::openPeriodSheet);
    const QString count = QString::number(c.selectedFilterCategoryCount());
    addChip(QStringLiteral("chipCategory"), QStringLiteral("category"),
            c.hasActiveCategoryFilter() ? tr3(count + QStringLiteral("개"), count + QStringLiteral("件"), count)
                                        : tr3(QStringLiteral("카테고리"), QStringLiteral("カテゴリー"), QStringLiteral("Category")),
            c.hasActiveCategoryFilter(), &ExpenseSearchScreen::openCategorySheet);
    // Type and payment method describe expenses, so neither chip appears when incomes alone are
    // shown.
    if (c.showExpenses()) {
        addChip(QStringLiteral("chipType"), QStringLiteral("sell"),
                c.typeFilter() == ExpenseTypeFilter::all ? tr3(QStringLiteral("유형"), QStringLiteral("種類"), QStringLiteral("Type"))
                                                         : label(c.typeFilter()),
                c.typeFilter() != ExpenseTypeFilter::all, &ExpenseSearchScreen::openTypeSheet);
    }
    if (c.showExpenses() && hasPaymentMethodHistory()) {
        // The filter has three states: empty for no filter, kNoPaymentMethod for expenses without
        // a method, and otherwise a method's id. An id that the resolver does not know, or that
        // arrives before the resolver, keeps the general label while the chip is still
        // highlighted.
        const std::optional<QString>& filter = c.paymentMethodFilter();
        QString text = tr3(QStringLiteral("지출수단"), QStringLiteral("支出手段"), QStringLiteral("Payment method"));
        QString icon = QStringLiteral("credit_card");
        if (filter == ExpenseSearchController::kNoPaymentMethod) {
            text = tr3(QStringLiteral("없음"), QStringLiteral("なし"), QStringLiteral("None"));
        } else if (filter && _paymentMethods) {
            if (const PaymentMethodEntity* method = _paymentMethods->byId(*filter)) {
                text = method->name;
                icon = paymentMethodTypeIconName(method->type);
            }
        }
        addChip(QStringLiteral("chipPaymentMethod"), icon, text, filter.has_value(), &ExpenseSearchScreen::openPaymentMethodSheet);
    }
    if (c.showsReset()) {
        auto* reset = new QPushButton(tr3(QStringLiteral("초기화"), QStringLiteral("リセット"), QStringLiteral("Reset")), this);
        reset->setObjectName(QStringLiteral("searchReset"));
        reset->setFlat(true);
        connect(reset, &QPushButton::clicked, this, [this] { _controller->reset(); });
        _chips->addWidget(reset);
    }
    // Keeps the chips at the left. The loop at the top removes this stretch again on the next
    // render.
    _chips->addStretch(1);
}

void ExpenseSearchScreen::renderSummary() {
    const ExpenseSearchController& c = *_controller;
    // While loading, the bar appears if the first rows are already there. A failed shared load
    // hides it even when some results exist.
    const bool visible = (!c.isLoading() || c.isPartial()) && c.hasResults() && !c.sharedLoadFailed();
    _summary->setVisible(visible);
    if (!visible) return;
    if (c.isPartial()) {
        // No figure until it covers every row found.
        _summaryCount->setText(expense_tab_text::counting.current());
        _summaryExcluded->setVisible(false);
        _summaryTotals->setTextFormat(Qt::PlainText);
        _summaryTotals->clear();
        return;
    }
    // For 12 rows of which 3 are excluded, the bar reads "Total 12 items" and "(3 excluded)". If
    // excludedOnly is set, it reads "12 excluded" and the bracket is hidden, as it would repeat
    // the count.
    const SearchSummary figures = c.summary();
    const QString n = QString::number(figures.count);
    _summaryCount->setText(figures.excludedOnly
                               ? tr3(QStringLiteral("지출제외 ") + n + QStringLiteral("건"), QStringLiteral("支出除外") + n + QStringLiteral("件"),
                                     n + QStringLiteral(" excluded"))
                               : tr3(QStringLiteral("총 ") + n + QStringLiteral("건"), QStringLiteral("合計") + n + QStringLiteral("件"),
                                     QStringLiteral("Total ") + n + QStringLiteral(" items")));
    const QString x = QString::number(figures.excludedCount);
    _summaryExcluded->setVisible(!figures.excludedOnly && figures.excludedCount > 0);
    _summaryExcluded->setText(QStringLiteral("(") +
                              tr3(QStringLiteral("지출제외 ") + x + QStringLiteral("건"), QStringLiteral("支出除外") + x + QStringLiteral("件"),
                                  x + QStringLiteral(" excluded")) +
                              QStringLiteral(")"));
    const CurrencyFormatter& formatter = *_formatter;
    const AppColors& colors = AppColors::of(this);
    QStringList parts;
    if (c.showExpenses()) {
        const QColor ink = figures.excludedOnly ? colors.textSecondary : colors.textPrimary;
        // The minus sign appears only beside an income total, where the two have to be told apart.
        // The amount is escaped because a currency symbol may contain characters that rich text
        // would read as markup, and the three arguments are filled in together so that a percent
        // sign in one is not taken for a placeholder.
        parts << QStringLiteral("<span style=\"color:%1\">%2%3</span>")
                     .arg(cssColour(ink), c.showIncomes() ? QStringLiteral("-") : QString(),
                          formatter.format(figures.expenseTotal).toHtmlEscaped());
    }
    if (c.showIncomes()) {
        parts << QStringLiteral("<span style=\"color:%1\">+%2</span>").arg(cssColour(kExpenseSearchScreenIncomeGreen), formatter.format(figures.incomeTotal).toHtmlEscaped());
    }
    // Only our own figures go into this rich text.
    _summaryTotals->setTextFormat(Qt::RichText);
    _summaryTotals->setText(parts.join(QLatin1Char(' ')));
}

// The order of the checks matters: failure wins over loading, and loading gives way as soon as
// partial rows exist. The failure and loading pages leave the model's rows in place behind them.
void ExpenseSearchScreen::renderList() {
    const ExpenseSearchController& c = *_controller;
    if (c.sharedLoadFailed()) {
        _stack->setCurrentIndex(searchFailurePage);
        return;
    }
    if (c.isLoading() && !c.isPartial()) {
        _stack->setCurrentIndex(searchLoadingPage);
        return;
    }
    if (c.hasResults()) {
        // Say generation 4 arrives in part: the branch below fills the model and notes 4 and
        // partial. When the same generation is complete, this branch continues the list and clears
        // the flag. A further render for generation 4 with equal sizes enters neither branch and
        // leaves the rows as they are.
        if (_renderedGeneration == c.searchGeneration() && _renderedPartial && !c.isPartial()) {
            // The rest of the list the first rows were shown of.
            _model->continueResults(c.results(), c.incomeResults(), c.sortOption(), c.isAscending(), c.recordReader());
            _renderedPartial = false;
        } else if (_renderedGeneration != c.searchGeneration() || _model->rowCount() == 0 ||
            _model->expenses().size() != c.results().size() || _model->incomes().size() != c.incomeResults().size()) {
            // The delegate gets its lookups before the model gets its rows, so that new rows are
            // measured and painted with the names, symbol and date that belong to them.
            ExpenseSearchDelegate::Lookups lookups;
            lookups.formatter = _formatter.shared();
            lookups.currencySymbol = expenseRowSymbol(*_formatter);
            lookups.source = c.currentSource();
            lookups.sharedLedger = c.ledger().isShared();
            for (const IncomeCategory& category : c.incomeCategories()) lookups.incomeCategoryNames.insert(category.id, category.name);
            // A pointer into the optional, valid as long as this screen keeps the resolver; the
            // delegate does not own it.
            lookups.paymentMethods = _paymentMethods ? &*_paymentMethods : nullptr;
            lookups.today = Clock::current().today();
            lookups.imageStrips = _imageStrips;
            _delegate->setLookups(std::move(lookups));
            _model->setResults(c.results(), c.incomeResults(), c.sortOption(), c.isAscending(), c.recordReader());
            _renderedGeneration = c.searchGeneration();
            _renderedPartial = c.isPartial();
        }
        _stack->setCurrentIndex(searchResultsPage);
        return;
    }
    // Emptying the model also matters later: a row count of zero makes the check above refill it,
    // even if results come back under the same generation.
    _model->setResults({}, {}, c.sortOption(), c.isAscending());
    QString icon = QStringLiteral("search");
    QString title = tr3(QStringLiteral("지출을 검색해보세요"), QStringLiteral("支出を検索しましょう"), QStringLiteral("Search your expenses"));
    QString line = tr3(QStringLiteral("사용처, 메모로 검색할 수 있어요"), QStringLiteral("利用先、メモで検索できます"),
                       QStringLiteral("Search by store or memo"));
    // Tested before hasSearched(), because with no category selected another keyword would not
    // help, and the text has to point to the category filter.
    if (c.noCategoriesSelected()) {
        icon = QStringLiteral("category");
        title = tr3(QStringLiteral("선택된 카테고리가 없어요"), QStringLiteral("選択中のカテゴリがありません"), QStringLiteral("No categories selected"));
        line = tr3(QStringLiteral("카테고리 필터에서 표시할 카테고리를 선택해주세요"),
                   QStringLiteral("カテゴリフィルターで表示するカテゴリを選択してください"),
                   QStringLiteral("Select categories in the category filter to see results"));
    } else if (c.hasSearched()) {
        icon = QStringLiteral("search_off");
        title = tr3(QStringLiteral("검색 결과가 없어요"), QStringLiteral("検索結果がありません"), QStringLiteral("No results found"));
        line = tr3(QStringLiteral("다른 검색어나 필터를 시도해보세요"), QStringLiteral("他の検索語やフィルターをお試しください"),
                   QStringLiteral("Try a different keyword or filter"));
    }
    _emptyIcon->setPixmap(IconFont::icon(icon, AppColors::of(this).textHint, 64).pixmap(64, 64));
    _emptyTitle->setText(title);
    _emptyLine->setText(line);
    _stack->setCurrentIndex(searchEmptyPage);
}

// The rows and totals on screen are written again in the new currency; the
// results stay as they are.
void ExpenseSearchScreen::followCurrency() {
    // Works on a copy and replaces just the formatter and the symbol, so names, source and date
    // stay those of the rows on screen. The model is not reset; repainting the viewport is enough
    // to rewrite the visible amounts.
    ExpenseSearchDelegate::Lookups lookups = _delegate->lookups();
    lookups.formatter = _formatter.shared();
    lookups.currencySymbol = expenseRowSymbol(*_formatter);
    _delegate->setLookups(std::move(lookups));
    renderSummary();
    _list->viewport()->update();
}

// Called once a sheet has closed, because Qt then gives focus back to the widget that had it
// before, which may be the query field.
void ExpenseSearchScreen::leaveQueryField() { _query->clearFocus(); }

void ExpenseSearchScreen::openEntryTypeSheet() {
    expense_search_sheets::openEntryTypes(this, *_controller);
    leaveQueryField();
}

void ExpenseSearchScreen::openSortSheet() {
    expense_search_sheets::openSort(this, *_controller);
    leaveQueryField();
}

// The custom period takes two steps: the sheet reports that it was asked for, then the date picker
// opens. The controller hears nothing until both dates are confirmed, so cancelling the picker
// keeps the period that was in force.
void ExpenseSearchScreen::openPeriodSheet() {
    const bool custom = expense_search_sheets::openPeriod(this, *_controller);
    leaveQueryField();
    if (!custom) return;
    const QDateTime now = Clock::current().now();
    // Without an earlier custom range the picker proposes the last 30 days: on 31 March it starts
    // with 1 March and 31 March.
    const QDate first = _controller->customStart().value_or(now.addDays(-30)).date();
    const QDate last = _controller->customEnd().value_or(now).date();
    if (auto picked = expense_search_sheets::pickDateRange(this, first, last, now.date()))
        _controller->setCustomRange(picked->first, picked->last);
}

void ExpenseSearchScreen::openCategorySheet() {
    expense_search_sheets::openCategories(this, *_controller);
    leaveQueryField();
}

void ExpenseSearchScreen::openTypeSheet() {
    expense_search_sheets::openType(this, *_controller);
    leaveQueryField();
}

void ExpenseSearchScreen::openPaymentMethodSheet() {
    // The sheet takes the resolver by reference, so there must be one before it opens.
    if (!_paymentMethods) return;  // not loaded yet
    expense_search_sheets::openPaymentMethods(this, *_controller, *_paymentMethods);
    leaveQueryField();
}

void ExpenseSearchScreen::openRow(int row) {
    // Guards callers that pass a row number of their own, such as one from before the model was
    // refilled.
    if (row < 0 || row >= _model->rowCount()) return;
    fireAndForget(openRowAsync(row), QStringLiteral("ExpenseSearch"));
}

QCoro::Task<> ExpenseSearchScreen::openRowAsync(int row) {
    // The screen can be destroyed while the pushed page is open, so this guarded pointer is
    // checked after the wait before any member is used. The expense or income pointer is used
    // before the wait and not after it, as the model may have been refilled by then.
    QPointer<ExpenseSearchScreen> self(this);
    const std::shared_ptr<LedgerSearchSource> source = _controller->currentSource();
    Navigator* navigator = Navigator::of(this);
    std::optional<LedgerRoute> route;
    bool isExpense = false;
    // A day header gives neither an expense nor an income, so its route stays empty and a tap on
    // it does nothing.
    if (const Expense* expense = _model->expenseAt(row)) {
        isExpense = true;
        if (source) route = source->expenseDetailRoute(*expense);
    } else if (const Income* income = _model->incomeAt(row)) {
        if (source) route = source->incomeEditRoute(*income);
    }
    if (!route || !navigator) co_return;  // a row without a route cannot be opened
    // Counted after the check above, so taps that open nothing are not logged.
    AnalyticsService::instance().logSearchResultTapped();
    const QVariant result = co_await navigator->pushForResult(route->path, route->extra);
    if (!self) co_return;
    // Coming back from an income searches again whatever the result. For an expense the result has
    // to report a change, which spares a search after merely looking at it.
    if (!isExpense || ledgerEntryResultChanged(result)) _controller->searchNow();
}

}  // namespace quillet
