/*
 * Shows one selected day as a title, sums and a clickable list, or a hint while no day is
 * selected. Two nested stacks decide what is visible: the outer one switches between hint and day,
 * the inner one between spinner, no-spend message and list. Each call to render reads the
 * controller afresh, sets the labels and both stacks, and passes the rows to the model, which the
 * delegate paints. Clicks and the context menu change nothing here; they only emit signals with
 * the id of the entry.
 */
#include "features/calendar/presentation/desktop/calendar_day_card.h"

#include "core/currency/currency_formatter.h"
#include "features/calendar/presentation/calendar_day_list_model.h"
#include "features/calendar/presentation/calendar_tab_controller.h"
#include "features/calendar/presentation/calendar_tab_texts.h"
#include "features/calendar/presentation/desktop/calendar_day_row_delegate.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/progress_spinner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The values are positions in the outer stack, so they must match the order in which the
// constructor adds the pages: hint first, then day.
enum DayCardPage { hintPage = 0, dayPage = 1 };
// Positions in the inner stack, again tied to the order of the addWidget calls in the constructor:
// spinner, no-spend message, list.
enum DayCardBody { loadingBody = 0, noSpendBody = 1, listBody = 2 };

// Plain text is forced so that a string holding markup is shown as written and not read as rich
// text. The object name lets the label be found from outside, and the parent owns it.
QLabel* label(const QString& text, const QString& name, QWidget* parent, int pixelSize, QFont::Weight weight = QFont::Normal) {
    auto* shown = new QLabel(text, parent);
    shown->setObjectName(name);
    shown->setTextFormat(Qt::PlainText);
    QFont font = shown->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    shown->setFont(font);
    return shown;
}

// Equal stretches above and below keep the children in the middle at any height. Adding them to
// the layout also makes the box their parent, so the parent they were created with holds only
// until then.
QWidget* centred(QWidget* parent, std::initializer_list<QWidget*> children) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch();
    for (QWidget* child : children) layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch();
    return box;
}

}  // namespace

CalendarDayCard::CalendarDayCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendar_day_card"));
    const AppColors& colours = AppColors::of(parent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _pages = new QStackedWidget(this);
    outer->addWidget(_pages);

    auto* icon = label(IconFont::glyph(QStringLiteral("calendar_today")), QStringLiteral("calendar_day_hint_icon"), this, 40);
    // Replaces the font that label() has just set, since the glyph has to be drawn with the icon
    // font.
    icon->setFont(IconFont::font(40));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textHint.name()));
    auto* hint = label(calendar_text::pickADay.current(), QStringLiteral("calendar_day_hint"), this, 14);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
    _pages->addWidget(centred(_pages, {icon, hint}));

    auto* day = new QWidget(_pages);
    auto* layout = new QVBoxLayout(day);
    layout->setContentsMargins(20, 20, 20, 12);
    layout->setSpacing(6);
    // The title and the three sum labels start empty; render fills them once a day is selected.
    _title = label({}, QStringLiteral("calendar_day_title"), day, 17, QFont::Bold);
    layout->addWidget(_title);
    auto* summaryRow = new QHBoxLayout();
    _summary = label({}, QStringLiteral("calendar_day_summary"), day, 13, QFont::Medium);
    _sum = label({}, QStringLiteral("calendar_day_sum"), day, 13, QFont::DemiBold);
    _sum->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    _incomeSummary = label({}, QStringLiteral("calendar_day_income_summary"), day, 13, QFont::Medium);
    _incomeSummary->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    summaryRow->addWidget(_summary);
    summaryRow->addSpacing(6);
    summaryRow->addWidget(_sum);
    summaryRow->addStretch();
    summaryRow->addWidget(_incomeSummary);
    layout->addLayout(summaryRow);
    auto* divider = new QFrame(day);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(colours.divider.name()));
    layout->addSpacing(6);
    layout->addWidget(divider);

    _body = new QStackedWidget(day);
    _spinner = new ProgressSpinner(28, _body);
    _spinner->setObjectName(QStringLiteral("calendar_day_loading"));
    _body->addWidget(centred(_body, {_spinner}));
    auto* star = label(calendar_text::star, QStringLiteral("calendar_day_no_spend_star"), _body, 40);
    auto* noSpend =
        label(calendar_text::noSpendDay.current(), QStringLiteral("calendar_day_no_spend"), _body, 15, QFont::DemiBold);
    _body->addWidget(centred(_body, {star, noSpend}));
    _list = new QListView(_body);
    _list->setObjectName(QStringLiteral("calendar_day_list"));
    _list->setFrameShape(QFrame::NoFrame);
    // Without mouse tracking the view would emit entered only while a button is held, and the
    // cursor change below depends on that signal.
    _list->setMouseTracking(true);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Makes the view emit customContextMenuRequested, which showContextMenu is connected to.
    _list->setContextMenuPolicy(Qt::CustomContextMenu);
    _list->viewport()->setAttribute(Qt::WA_Hover);
    _model = new CalendarDayListModel(this);
    _delegate = new CalendarDayRowDelegate(_list);
    _list->setModel(_model);
    _list->setItemDelegate(_delegate);
    _body->addWidget(_list);
    layout->addWidget(_body, 1);
    _pages->addWidget(day);

    connect(_list, &QListView::clicked, this, &CalendarDayCard::activate);
    connect(_list, &QListView::customContextMenuRequested, this, &CalendarDayCard::showContextMenu);
    // Shows the hand for the rows that activate answers to: an income, or an expense that has an
    // id. The kind is tested before expenseAt is called, as an income or heading row has no
    // expense to look at.
    connect(_list, &QListView::entered, this, [this](const QModelIndex& index) {
        const bool clickable = index.isValid() &&
                               ((_model->kindAt(index.row()) == CalendarDayListModel::RowKind::expense &&
                                 _model->expenseAt(index.row()).id) ||
                                _model->kindAt(index.row()) == CalendarDayListModel::RowKind::income);
        _list->viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
}

// Only the list is repainted here. The sums in the header are plain label texts, so they take the
// new format at the next render.
void CalendarDayCard::setFormatter(std::shared_ptr<const CurrencyFormatter> formatter) {
    _formatter = formatter;
    _delegate->setFormatter(std::move(formatter));
    _list->viewport()->update();
}

void CalendarDayCard::render(const CalendarTabController& controller) {
    const std::optional<QDate>& day = controller.selectedDay();
    if (!day) {
        _pages->setCurrentIndex(hintPage);
        // Drops the rows of the day shown before, so nothing of it stays in the model behind the
        // hint.
        _model->setRows({}, {}, {});
        return;
    }
    _pages->setCurrentIndex(dayPage);
    _title->setText(calendar_text::dayTitle(*day));
    const bool ready = controller.dayListsReady();
    // The count and sum need both finished lists and a formatter; until then they are hidden
    // instead of showing the previous day's figures.
    _summary->setVisible(ready && _formatter);
    _sum->setVisible(ready && _formatter);
    if (ready && _formatter) {
        _summary->setText(calendar_text::expenseCount(int(controller.dayExpenses().size())));
        _sum->setText(_formatter->format(controller.dayExpenseSum()));
    }
    const qint64 incomeSum = controller.dayIncomeSum();
    // A day without income shows no income sum at all, not a "+" followed by zero.
    _incomeSummary->setVisible(ready && incomeSum > 0 && _formatter);
    if (_formatter) _incomeSummary->setText(calendar_text::income.current() + QStringLiteral(" +") + _formatter->format(incomeSum));

    // While the lists load, the model keeps its former rows, hidden behind the spinner page.
    if (!ready) {
        _body->setCurrentIndex(loadingBody);
        return;
    }
    // The no-spend message needs both lists empty: a day with an income but no expense still shows
    // the list.
    if (controller.dayExpenses().isEmpty() && controller.dayIncomes().isEmpty()) {
        _model->setRows({}, {}, {});
        _body->setCurrentIndex(noSpendBody);
        return;
    }
    // The lambda keeps a bare pointer to the controller to look up category names, so the
    // controller must outlive any use of it.
    const CalendarTabController* source = &controller;
    _model->setRows(controller.dayExpenses(), controller.dayIncomes(),
                    [source](const std::optional<QString>& id) { return source->incomeCategoryName(id); });
    _body->setCurrentIndex(listBody);
}

// Turns a click into a signal by the kind of row. The income heading does nothing, and neither
// does an expense without an id, since there is no id to send.
void CalendarDayCard::activate(const QModelIndex& index) {
    if (!index.isValid()) return;
    const int row = index.row();
    switch (_model->kindAt(row)) {
        case CalendarDayListModel::RowKind::expense:
            if (const std::optional<qint64> id = _model->expenseAt(row).id) Q_EMIT expenseOpened(*id);
            break;
        case CalendarDayListModel::RowKind::income: Q_EMIT incomeOpened(_model->incomeAt(row).id); break;
        case CalendarDayListModel::RowKind::incomeHeading: break;
    }
}

// The position is in the coordinates of the list's viewport, which is what indexAt expects and why
// the viewport maps it to the screen for the popup.
void CalendarDayCard::showContextMenu(const QPoint& position) {
    const QModelIndex index = _list->indexAt(position);
    if (!index.isValid() || _model->kindAt(index.row()) != CalendarDayListModel::RowKind::expense) return;
    const std::optional<qint64> id = _model->expenseAt(index.row()).id;
    if (!id) return;  // neither action exists without an id
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("calendar_day_row_menu"));
    // popup returns at once, so the menu must outlive this method; the attribute deletes it when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* edit = menu->addAction(IconFont::icon(QStringLiteral("edit"), AppColors::of(this).textPrimary, 18),
                                    calendar_text::edit.current());
    edit->setData(QStringLiteral("edit"));
    QAction* remove = menu->addAction(IconFont::icon(QStringLiteral("delete"), AppColors::danger, 18),
                                      calendar_text::remove.current());
    remove->setData(QStringLiteral("delete"));
    // The id is copied, not the row or index, so a choice still means the same expense if the rows
    // are replaced while the menu is open.
    const qint64 expenseId = *id;
    connect(menu, &QMenu::triggered, this, [this, expenseId](QAction* action) {
        // The action's data tells the two apart, because the visible texts change with the
        // language.
        const QString value = action->data().toString();
        if (value == QLatin1String("edit")) Q_EMIT expenseOpened(expenseId);
        if (value == QLatin1String("delete")) Q_EMIT expenseDeleteRequested(expenseId);
    });
    menu->popup(_list->viewport()->mapToGlobal(position));
}

}  // namespace quillet
