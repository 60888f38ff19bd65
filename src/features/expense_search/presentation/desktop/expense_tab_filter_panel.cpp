/*
 * Builds a narrow card of filter controls and keeps it in step with the controller. The
 * constructor makes the parts that stay for the panel's life: the header with reset, the search
 * field and an empty body. render() then fills the body from the controller's present filters and
 * does so again on each changed() signal and each update of the payment methods. Clicks go
 * straight to the controller and do not restyle anything here; the new look arrives with the next
 * render(). The search field stays outside the rebuilt body, so it keeps its focus and caret while
 * results come in.
 */
#include "features/expense_search/presentation/desktop/expense_tab_filter_panel.h"

#include "core/constants/app_limits.h"
#include "core/time/calendar.h"
#include "features/expense_search/domain/expense_search_filters.h"
#include "features/expense_search/presentation/expense_tab_controller.h"
#include "features/expense_search/presentation/expense_tab_texts.h"
#include "features/payment_method/data/payment_method_providers.h"
#include "l10n/app_language.h"
#include "platform/clock/clock.h"
#include "services/category_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"
#include "widgets/date_range_calendar_dialog.h"
#include "widgets/flow_layout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillet {

using namespace search;

namespace {

// The same colour is written as numbers in chip(), where 0xB4 is 180 and so gives
// rgba(0,180,180,…). A new accent has to be changed in both places.
const QString kAccentCss = QStringLiteral("#00B4B4");

// Plain text format keeps a caption from being read as markup. The colour is a palette role, so it
// follows the widget's palette rather than a fixed value.
QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color:palette(placeholder-text);"));
    return title;
}

// The selected look is picked here, once, from the argument; the style has no :checked rule. A
// click therefore does not recolour a chip by itself, and render() has to build a new one. The
// alphas run to 255, so 31 is about 12% for the fill and 102 is 40% for the border.
QPushButton* chip(const QString& objectName, const QString& text, bool selected, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(selected ? QStringLiteral("QPushButton{color:%1;font-weight:600;background:rgba(0,180,180,31);"
                                                    "border:1px solid rgba(0,180,180,102);border-radius:14px;padding:4px 10px;}")
                                         .arg(kAccentCss)
                                   : QStringLiteral("QPushButton{color:palette(placeholder-text);background:palette(base);"
                                                    "border:1px solid palette(mid);border-radius:14px;padding:4px 10px;}"));
    return button;
}

// A function rather than a constant, so that the language is looked up at each render and not once
// at program start. A method named "Card A" reads "Card A (Deleted)" in English.
QString deletedSuffix() {
    return QStringLiteral(" (") + tr3(QStringLiteral("삭제됨"), QStringLiteral("削除済み"), QStringLiteral("Deleted")) +
           QLatin1Char(')');
}

}  // namespace

// The controller is kept by reference and must outlive the panel. The calendar dialog is the
// default range picker until setRangePicker() replaces it.
ExpenseTabFilterPanel::ExpenseTabFilterPanel(ProviderContainer& container, ExpenseTabController& controller, QWidget* parent)
    : QFrame(parent), _controller(controller), _pickRange(&DateRangeCalendarDialog::pick) {
    setObjectName(QStringLiteral("expense_tab_filter_panel"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 8, 10);
    auto* icon = new QLabel(header);
    icon->setPixmap(IconFont::icon(QStringLiteral("filter_list"), AppColors::primary, 18).pixmap(18, 18));
    headerRow->addWidget(icon);
    auto* title = new QLabel(expense_tab_text::filtersTitle.current(), header);
    QFont titleFont = title->font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    headerRow->addWidget(title, 1);
    auto* reset = new QPushButton(tr3(QStringLiteral("초기화"), QStringLiteral("リセット"), QStringLiteral("Reset")), header);
    reset->setObjectName(QStringLiteral("expense_tab_reset"));
    reset->setFlat(true);
    reset->setCursor(Qt::PointingHandCursor);
    connect(reset, &QPushButton::clicked, &controller, &ExpenseTabController::resetFilters);
    headerRow->addWidget(reset);
    layout->addWidget(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the width of the viewport, and with the horizontal bar off whatever is
    // wider is cut, so long rows have to wrap or shrink. The period chips wrap through their
    // FlowLayout.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 16, 16, 16);
    contentLayout->setSpacing(0);

    _search = new QLineEdit(content);
    _search->setObjectName(QStringLiteral("expense_tab_search"));
    _search->setPlaceholderText(
        tr3(QStringLiteral("사용처, 메모로 검색"), QStringLiteral("利用先、メモで検索"), QStringLiteral("Search by store or memo")));
    _search->addAction(IconFont::icon(QStringLiteral("search"), AppColors::of(this).textSecondary, 18), QLineEdit::LeadingPosition);
    QFont searchFont = _search->font();
    searchFont.setPixelSize(13);
    _search->setFont(searchFont);
    // The button is a child of the field and in no layout, so it is placed by hand in the
    // textChanged handler below. It starts hidden because the field starts empty.
    _clear = new QToolButton(_search);
    _clear->setObjectName(QStringLiteral("expense_tab_search_clear"));
    _clear->setIcon(IconFont::icon(QStringLiteral("close"), AppColors::of(this).textSecondary, 18));
    _clear->setCursor(Qt::ArrowCursor);
    _clear->setAutoRaise(true);
    _clear->hide();
    // textEdited comes from the user's typing only, not from setText(). With textChanged here, the
    // setText() in render() would send the controller's own text back to it.
    connect(_search, &QLineEdit::textEdited, &controller, &ExpenseTabController::setQueryText);
    // textChanged also fires for setText() and clear(), so the button follows text set by the
    // controller as well. It sits 4 pixels from the right edge, centred in height: in a field 246
    // wide, a button 24 wide goes to x = 218.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _clear->setVisible(!text.isEmpty());
        _clear->move(_search->width() - _clear->sizeHint().width() - 4, (_search->height() - _clear->sizeHint().height()) / 2);
    });
    // clear() does not emit textEdited, so the controller has to be told of the empty query by
    // hand. The field is emptied first, so a render() caused by setQueryText() finds both texts
    // equal and leaves the field alone. searchNow() comes last because it needs the new query in
    // place.
    connect(_clear, &QToolButton::clicked, this, [this] {
        _search->clear();
        _controller.setQueryText(QString());
        _controller.searchNow();
    });
    contentLayout->addWidget(_search);

    _body = new QWidget(content);
    _bodyLayout = new QVBoxLayout(_body);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    _bodyLayout->setSpacing(0);
    contentLayout->addWidget(_body);
    // The stretch takes the spare height, which keeps the sections at the top when they are
    // shorter than the card.
    contentLayout->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    connect(&controller, &ExpenseTabController::changed, this, &ExpenseTabFilterPanel::render);
    // The callback can run during this call, and render() uses _search and _bodyLayout, so both
    // must exist by now. A value that is still loading or has failed empties _paymentMethods,
    // which removes that section until a value is there.
    container.listen(personalPaymentMethodResolverProvider, this,
                     [this](const AsyncValue<PaymentMethodResolver>& value) {
                         _paymentMethods = value.hasValue() ? std::optional<PaymentMethodResolver>(*value) : std::nullopt;
                         render();
                     },
                     /*fireImmediately=*/true);
    render();
}

// Offers the current custom range again, or the last 30 days. Start and end fall back separately,
// so one may come from the controller and the other from the clock. With no range set, 31 March at
// noon gives 1 March to 31 March.
void ExpenseTabFilterPanel::openRangePicker() {
    const QDateTime now = Clock::current().now();
    const QDate from = _controller.customStart().value_or(now.addSecs(-30 * 24 * 3600).date());
    const QDate to = _controller.customEnd().value_or(now.date());
    // The limits come before the initial range in the argument order. The upper limit is the end
    // of the current month, not today, so later days of this month can be chosen too.
    const auto picked = _pickRange(this, minExpenseDate().date(), calendar::lastDayOfMonth(now.date()), from, to);
    // A dismissed picker gives no value and leaves the controller's period and range as they were.
    if (picked) _controller.chooseCustomRange(picked->first, picked->second);
}

// Must be able to run at any time after the constructor has built the body, also from within a
// click on one of the widgets it replaces. It reads the controller afresh and keeps no state
// between runs. The two early returns below end the column, so a section that should show in each
// case has to be added above them.
void ExpenseTabFilterPanel::render() {
    // setText() moves the caret to the end and drops the undo history, so it is called only when
    // the texts differ, as after a reset. While the user types they are normally equal.
    if (_search->text() != _controller.queryText()) _search->setText(_controller.queryText());
    // The sections below the field are rebuilt whole; the old ones may hold
    // the button whose click led here, so they go later.
    while (QLayoutItem* item = _bodyLayout->takeAt(0)) {
        // takeAt() only hands over the layout item; the widget still belongs to the body. Hiding
        // it before it loses its parent keeps it from showing as a window of its own. Once
        // detached, a search by object name under the panel finds just the new widgets.
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    auto* sections = new QWidget(_body);
    auto* column = new QVBoxLayout(sections);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bodyLayout->addWidget(sections);

    column->addSpacing(20);
    column->addWidget(sectionTitle(tr3(QStringLiteral("기간"), QStringLiteral("期間"), QStringLiteral("Period")), sections));
    column->addSpacing(8);
    auto* chips = new QWidget(sections);
    auto* flow = new FlowLayout(chips, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    // This list sets the order of the chips on screen.
    for (PeriodFilter period : {PeriodFilter::all, PeriodFilter::thisMonth, PeriodFilter::lastMonth, PeriodFilter::last3Months,
                                PeriodFilter::custom}) {
        QPushButton* button = chip(QStringLiteral("expense_tab_period_") + memberName(period), label(period),
                                   _controller.period() == period, chips);
        // The custom chip does not set the period itself: it opens the picker, and only a picked
        // range reaches the controller. Otherwise a cancelled picker would leave a custom period
        // without days.
        connect(button, &QPushButton::clicked, this, [this, period] {
            if (period == PeriodFilter::custom) openRangePicker();
            else _controller.choosePeriod(period);
        });
        flow->addWidget(button);
    }
    column->addWidget(chips);
    // Shown only when both ends are known. The year is left out, so 5 December 2024 to 9 January
    // 2025 reads "12/5 ~ 1/9".
    if (_controller.period() == PeriodFilter::custom && _controller.customStart() && _controller.customEnd()) {
        auto* range = new QLabel(_controller.customStart()->toString(QStringLiteral("M/d")) + QStringLiteral(" ~ ") +
                                     _controller.customEnd()->toString(QStringLiteral("M/d")),
                                 sections);
        range->setObjectName(QStringLiteral("expense_tab_custom_range"));
        range->setStyleSheet(QStringLiteral("color:%1;font-size:12px;font-weight:500;margin-top:6px;").arg(kAccentCss));
        column->addWidget(range);
    }

    column->addSpacing(20);
    column->addWidget(sectionTitle(tr3(QStringLiteral("정렬 기준"), QStringLiteral("並び替え"), QStringLiteral("Sort by")), sections));
    column->addSpacing(8);
    for (SortOption sort : {SortOption::date, SortOption::amount, SortOption::store}) {
        const bool current = _controller.sortOption() == sort;
        // An arrow marks the current key and its direction, up for ascending; the other keys get
        // the neutral sort glyph. Clicking the current key is passed on like any other, and the
        // controller decides what it means.
        const QString glyph = current ? (_controller.isAscending() ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"))
                                      : QStringLiteral("sort");
        auto* row = new QPushButton(IconFont::icon(glyph, current ? AppColors::primary : AppColors::of(this).textSecondary, 16),
                                    label(sort) + (current ? QStringLiteral("  ✓") : QString()), sections);
        // The object name holds the enum's number, so reordering SortOption changes the names that
        // lookups rely on.
        row->setObjectName(QStringLiteral("expense_tab_sort_%1").arg(int(sort)));
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(current ? QStringLiteral("QPushButton{text-align:left;color:%1;font-weight:600;padding:4px;}").arg(kAccentCss)
                                   : QStringLiteral("QPushButton{text-align:left;padding:4px;}"));
        connect(row, &QPushButton::clicked, this, [this, sort] { _controller.chooseSort(sort); });
        column->addWidget(row);
    }

    // Categories and payment methods are offered for expenses only, so the column ends here for
    // income.
    if (_controller.showIncome()) return;
    column->addSpacing(20);
    auto* categoryHeading = new QHBoxLayout();
    categoryHeading->addWidget(
        sectionTitle(tr3(QStringLiteral("카테고리"), QStringLiteral("カテゴリー"), QStringLiteral("Category")), sections), 1);
    // The button exists only while something is selected; clearing the last category removes it
    // with the next render.
    if (!_controller.selectedCategoryIds().isEmpty()) {
        auto* clearAll = new QPushButton(tr3(QStringLiteral("전체 해제"), QStringLiteral("すべて解除"), QStringLiteral("Deselect all")), sections);
        clearAll->setObjectName(QStringLiteral("expense_tab_categories_clear"));
        clearAll->setFlat(true);
        clearAll->setStyleSheet(QStringLiteral("QPushButton{color:%1;font-size:11px;}").arg(kAccentCss));
        connect(clearAll, &QPushButton::clicked, &_controller, &ExpenseTabController::clearCategories);
        categoryHeading->addWidget(clearAll);
    }
    column->addLayout(categoryHeading);
    column->addSpacing(8);
    for (const Category& category : _controller.categories()) {
        const bool chosen = _controller.selectedCategoryIds().contains(category.id);
        auto* row = new QWidget(sections);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto* box = new QCheckBox(row);
        box->setObjectName(QStringLiteral("expense_tab_category_") + category.id);
        box->setChecked(chosen);
        // clicked is not emitted by setChecked(), so restoring the state above does not toggle the
        // category. The id is copied because the loop's category is gone or replaced by the time
        // of the click.
        connect(box, &QCheckBox::clicked, this, [this, id = category.id] { _controller.toggleCategory(id); });
        line->addWidget(box);
        line->addWidget(new CategoryIconSmall(category.emoji, 16, row));
        auto* name = new QLabel(category.name, row);
        name->setStyleSheet(chosen ? QString() : QStringLiteral("color:palette(placeholder-text);"));
        line->addWidget(name, 1);
        column->addWidget(row);
    }

    // The section is also left out while the resolver is loading, and when there is no history to
    // filter by.
    if (!_paymentMethods || !_paymentMethods->hasAnyHistory()) return;
    column->addSpacing(20);
    column->addWidget(
        sectionTitle(tr3(QStringLiteral("지출수단"), QStringLiteral("支出手段"), QStringLiteral("Payment method")), sections));
    column->addSpacing(8);
    // No value means no filter, while kNoPaymentMethod is a value of its own for the "None" row.
    // With the filter at "abc", "All" and "None" compare unequal and only the method with id "abc"
    // is checked.
    auto addRadio = [&](const QString& name, const QString& text, const std::optional<QString>& value) {
        auto* radio = new QRadioButton(text, sections);
        radio->setObjectName(name);
        // Radio buttons with one parent switch each other off by default. Here the checked state
        // is set for each button from the controller's filter instead.
        radio->setAutoExclusive(false);
        radio->setChecked(_controller.paymentMethodFilter() == value);
        // The value is captured by copy, since the parameter refers to an argument that ends with
        // the addRadio() call.
        connect(radio, &QRadioButton::clicked, this, [this, value] { _controller.choosePaymentMethod(value); });
        column->addWidget(radio);
    };
    addRadio(QStringLiteral("expense_tab_method_all"), tr3(QStringLiteral("전체"), QStringLiteral("すべて"), QStringLiteral("All")),
             std::nullopt);
    addRadio(QStringLiteral("expense_tab_method_none"), tr3(QStringLiteral("없음"), QStringLiteral("なし"), QStringLiteral("None")),
             ExpenseTabController::kNoPaymentMethod);
    for (const PaymentMethodEntity& method : _paymentMethods->allForFilter()) {
        // Deleted methods stay selectable, so older expenses can still be found by them; the
        // suffix tells them from a live method of the same name.
        addRadio(QStringLiteral("expense_tab_method_") + method.id,
                 method.isDeleted() ? method.name + deletedSuffix() : method.name, method.id);
    }
}

}  // namespace quillet
