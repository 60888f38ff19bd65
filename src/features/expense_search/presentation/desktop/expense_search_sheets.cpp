/*
 * Shows the modal sheets that change the search filters, and the dialog that picks a date range.
 * Each opener builds its sheet on the stack, fills it from the controller's present state and
 * blocks in exec(), which is why the row handlers can refer to the opener's local variables.
 * Choice rows close the sheet and then apply one value; check rows apply each toggle at once and
 * redraw the sheet, which stays open. A custom period is the exception: it is reported to the
 * caller, who then asks for the dates and passes them on.
 */
#include "features/expense_search/presentation/desktop/expense_search_sheets.h"

#include "features/expense_search/presentation/expense_search_controller.h"
#include "features/payment_method/domain/payment_method_resolver.h"
#include "l10n/app_language.h"
#include "l10n/interface_date.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/category_icon.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quillet {

namespace {

const QColor kExpenseSearchSheetsAccent(0x00, 0xB4, 0xB4);

QString sheetExpenseLabel() { return tr3(QStringLiteral("지출"), QStringLiteral("支出"), QStringLiteral("Expense")); }
QString sheetIncomeLabel() { return tr3(QStringLiteral("수입"), QStringLiteral("収入"), QStringLiteral("Income")); }

// The label is fixed at four pixels more than the icon, so a 20 pixel icon occupies 24 by 24 and
// the texts beside such icons line up.
QLabel* iconLabel(const QString& name, const QColor& colour, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(IconFont::icon(name, colour, size).pixmap(size, size));
    label->setFixedSize(size + 4, size + 4);
    return label;
}

// The state is set before the caller connects to toggled, so building a row does not count as a
// user's change.
QCheckBox* checkRow(const QString& objectName, const QString& text, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(objectName);
    box->setChecked(checked);
    box->setMinimumHeight(40);
    return box;
}

}  // namespace

// A heightShare above zero fixes the sheet's height as a part of the page's height; otherwise
// showEvent derives it from the content.
ExpenseSearchSheet::ExpenseSearchSheet(const QString& title, QWidget* page, qreal heightShare)
    : QDialog(page), _page(page), _heightShare(heightShare) {
    setObjectName(QStringLiteral("expenseSearchSheet"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("#expenseSearchSheet { background: %1; border-top-left-radius: 16px; border-top-right-radius: 16px; }")
                      .arg(cssColour(AppColors::of(page).surface)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    _titleRow = new QHBoxLayout;
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    heading->setTextFormat(Qt::PlainText);
    QFont font = heading->font();
    font.setPixelSize(17);
    font.setBold(true);
    heading->setFont(font);
    _titleRow->addWidget(heading, 1);
    layout->addLayout(_titleRow);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    _rows = new QVBoxLayout(body);
    _rows->setContentsMargins(0, 8, 0, 0);
    _rows->setSpacing(0);
    // This stretch stays the last item and holds the rows at the top. Rows are therefore inserted
    // at count() - 1, and clearRows stops when one item is left.
    _rows->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
}

// The action lands at the right end, as the heading takes the spare width. It is outside the rows,
// so clearRows does not remove it.
void ExpenseSearchSheet::setTitleAction(QWidget* action) { _titleRow->addWidget(action); }

void ExpenseSearchSheet::clearRows() {
    // With three rows the layout counts four items; three are taken from the front and the stretch
    // remains.
    while (_rows->count() > 1) {
        QLayoutItem* item = _rows->takeAt(0);
        // The row may be the one whose toggle led here: it goes later,
        // unnamed and hidden meanwhile.
        if (QWidget* row = item->widget()) {
            row->setObjectName(QString());
            row->hide();
            row->deleteLater();
        }
        // takeAt gives up the layout item, and deleting it does not delete the row's widget, which
        // was scheduled separately above.
        delete item;
    }
}

// Adds a row that closes the sheet and then runs choose. The icon is left out if its name is
// empty, an invalid colour stands for the secondary text colour, and the check mark marks the
// value in force.
QWidget* ExpenseSearchSheet::addChoice(const QString& objectName, const QString& label, bool chosen,
                                       std::function<void()> choose, const QString& icon, const QColor& iconColour) {
    auto* button = new QPushButton(this);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(4, 0, 4, 0);
    if (!icon.isEmpty()) row->addWidget(iconLabel(icon, iconColour.isValid() ? iconColour : AppColors::of(this).textSecondary, 20, button));
    auto* text = new QLabel(label, button);
    text->setTextFormat(Qt::PlainText);
    // The label covers most of the button; letting mouse events through leaves hover and clicks to
    // the button beneath.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text, 1);
    if (chosen) row->addWidget(iconLabel(QStringLiteral("check"), kExpenseSearchSheetsAccent, 20, button));
    connect(button, &QPushButton::clicked, this, [this, choose = std::move(choose)] {
        // accept() hides the sheet and tells exec() to end, but exec() does not return until this
        // handler is done. The opener's locals that choose refers to are thus still alive, and the
        // sheet is already hidden while the new value is applied.
        accept();
        if (choose) choose();
    });
    // Placed just before the closing stretch, so rows appear in the order they are added.
    _rows->insertWidget(_rows->count() - 1, button);
    return button;
}

void ExpenseSearchSheet::showEvent(QShowEvent* event) {
    // The base class may position the dialog itself on show, so the geometry below has to be set
    // after it.
    QDialog::showEvent(event);
    if (!_page) return;
    // The sheet is attached to the bottom of the page and centred, at most 560 pixels wide. For a
    // page of 1000 by 800 at (100, 50) and a share of 0.5, it is 560 by 400 with its left edge at
    // 320. QRect's bottom is the last row inside, here 849, so the added 1 gives a top of 450 and
    // the two bottom edges meet.
    const QRect area(_page->mapToGlobal(QPoint(0, 0)), _page->size());
    // Without a share the content decides, with 40 pixels to spare, but the sheet does not grow
    // taller than the page.
    const int height = _heightShare > 0 ? int(area.height() * _heightShare) : std::min(sizeHint().height() + 40, area.height());
    const int width = std::min(area.width(), 560);
    setGeometry(area.left() + (area.width() - width) / 2, area.bottom() - height + 1, width, height);
}

namespace expense_search_sheets {

void openEntryTypes(QWidget* page, ExpenseSearchController& controller) {
    ExpenseSearchSheet sheet(sheetExpenseLabel() + QLatin1Char('/') + sheetIncomeLabel(), page);
    sheet.setObjectName(QStringLiteral("entryTypeSheet"));
    // Declared before it is assigned, because the handlers created inside it have to call it
    // again. They hold a reference to this variable, which lives until exec() has returned.
    std::function<void()> redraw;
    redraw = [&] {
        sheet.clearRows();
        const auto types = controller.entryTypes();
        const struct { SearchEntryType type; QString label; const char* name; } rows[] = {
            {SearchEntryType::expense, sheetExpenseLabel(), "entryTypeExpense"},
            {SearchEntryType::income, sheetIncomeLabel(), "entryTypeIncome"},
        };
        for (const auto& row : rows) {
            const bool ticked = types.count(row.type) > 0;
            QCheckBox* box = checkRow(QString::fromLatin1(row.name), row.label, ticked, &sheet);
            // With both types ticked, both boxes can be changed. After income is unticked the
            // redraw finds one type left and disables the expense box, so the set cannot become
            // empty here.
            box->setEnabled(!(ticked && types.size() == 1));  // at least one type stays
            QObject::connect(box, &QCheckBox::toggled, &sheet, [&controller, &redraw, type = row.type](bool on) {
                // Starts from the controller's set at the moment of the toggle and changes one
                // member, so the other type keeps its state.
                auto next = controller.entryTypes();
                if (on) next.insert(type);
                else next.erase(type);
                controller.setEntryTypes(next);
                redraw();  // the toggled box goes later, through deleteLater
            });
            sheet.rows()->insertWidget(sheet.rows()->count() - 1, box);
        }
    };
    redraw();
    sheet.exec();
}

void openSort(QWidget* page, ExpenseSearchController& controller) {
    ExpenseSearchSheet sheet(tr3(QStringLiteral("정렬 기준"), QStringLiteral("並び替え"), QStringLiteral("Sort by")), page);
    sheet.setObjectName(QStringLiteral("sortSheet"));
    using search::SortOption;
    const struct { SortOption sort; const char* name; } rows[] = {
        {SortOption::date, "sortDate"}, {SortOption::amount, "sortAmount"}, {SortOption::store, "sortStore"}};
    for (const auto& row : rows) {
        const bool current = controller.sortOption() == row.sort;
        // The row in force shows the direction in the accent colour; the others show a neutral
        // icon, as they have no direction yet.
        const QString icon = current ? (controller.isAscending() ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"))
                                     : QStringLiteral("sort");
        // The current row can be chosen too and calls chooseSort like the others, so what a
        // repeated choice means is up to the controller.
        sheet.addChoice(QString::fromLatin1(row.name), search::label(row.sort), current,
                        [&controller, sort = row.sort] { controller.chooseSort(sort); }, icon, current ? kExpenseSearchSheetsAccent : QColor());
    }
    sheet.exec();
}

bool openPeriod(QWidget* page, ExpenseSearchController& controller) {
    ExpenseSearchSheet sheet(tr3(QStringLiteral("기간"), QStringLiteral("期間"), QStringLiteral("Period")), page);
    sheet.setObjectName(QStringLiteral("periodSheet"));
    using search::PeriodFilter;
    bool customAsked = false;
    for (PeriodFilter period : {PeriodFilter::all, PeriodFilter::thisMonth, PeriodFilter::lastMonth, PeriodFilter::last3Months,
                                PeriodFilter::custom}) {
        sheet.addChoice(QStringLiteral("period_") + search::memberName(period), search::label(period),
                        controller.period() == period, [&controller, &customAsked, period] {
                            // Custom has no dates yet, so it is noted for the caller and not given
                            // to the controller. The result is false if another period was chosen
                            // or the sheet was dismissed.
                            if (period == PeriodFilter::custom) customAsked = true;
                            else controller.choosePeriod(period);
                        });
    }
    sheet.exec();
    return customAsked;
}

void openCategories(QWidget* page, ExpenseSearchController& controller) {
    // Half the page's height whatever the number of categories, and longer lists scroll inside it.
    ExpenseSearchSheet sheet(tr3(QStringLiteral("카테고리"), QStringLiteral("カテゴリー"), QStringLiteral("Category")), page, 0.5);
    sheet.setObjectName(QStringLiteral("categorySheet"));
    auto* toggleAll = new QPushButton(&sheet);
    toggleAll->setObjectName(QStringLiteral("categoryToggleAll"));
    toggleAll->setFlat(true);
    sheet.setTitleAction(toggleAll);
    std::function<void()> redraw;
    // The handlers copy this small function, but the copy still refers to the redraw variable
    // above, which is assigned further down and before the sheet can receive a click.
    auto later = [&redraw] { redraw(); };  // the toggled box goes later, through deleteLater
    QObject::connect(toggleAll, &QPushButton::clicked, &sheet, [&controller, later] {
        controller.toggleAllCategories();
        later();
    });
    // Every toggle rebuilds the rows from the controller and also refreshes the button's text,
    // since one box can change whether the selection covers everything. The button itself stays,
    // being in the title row.
    redraw = [&] {
        toggleAll->setText(controller.categorySelectionCoversAll()
                               ? tr3(QStringLiteral("전체 해제"), QStringLiteral("すべて解除"), QStringLiteral("Deselect all"))
                               : tr3(QStringLiteral("전체 선택"), QStringLiteral("すべて選択"), QStringLiteral("Select all")));
        sheet.clearRows();
        auto add = [&](QWidget* widget) { sheet.rows()->insertWidget(sheet.rows()->count() - 1, widget); };
        auto header = [&](const QString& text) {
            auto* label = new QLabel(text, &sheet);
            label->setTextFormat(Qt::PlainText);
            label->setStyleSheet(QStringLiteral("font-weight: 600; padding-top: 8px;"));
            add(label);
        };
        // Headings are needed only to separate two groups; with one entry type shown its
        // categories stand alone.
        const bool both = controller.showExpenses() && controller.showIncomes();
        if (controller.showExpenses()) {
            if (both) header(sheetExpenseLabel());
            for (const Category& category : controller.categories()) {
                QCheckBox* box = checkRow(QStringLiteral("category_") + category.id, category.name,
                                          controller.selectedCategoryIds().contains(category.id), &sheet);
                // The category's emoji field is used as the name of an icon in the icon font, not
                // drawn as a character.
                box->setIcon(IconFont::icon(category.emoji, AppColors::of(page).textSecondary, 18));
                // The id is copied into the handler, because the loop's reference to the category
                // is gone by the time the box is toggled.
                QObject::connect(box, &QCheckBox::toggled, &sheet, [&controller, later, id = category.id](bool on) {
                    controller.setExpenseCategorySelected(id, on);
                    later();
                });
                add(box);
            }
        }
        if (controller.showIncomes()) {
            if (both) header(sheetIncomeLabel());
            for (const IncomeCategory& category : controller.incomeCategories()) {
                QCheckBox* box = checkRow(QStringLiteral("incomeCategory_") + category.id, category.name,
                                          controller.selectedIncomeCategoryIds().contains(category.id), &sheet);
                box->setIcon(IconFont::icon(QStringLiteral("payments"), AppColors::of(page).textSecondary, 18));
                QObject::connect(box, &QCheckBox::toggled, &sheet, [&controller, later, id = category.id](bool on) {
                    controller.setIncomeCategorySelected(id, on);
                    later();
                });
                add(box);
            }
        }
    };
    redraw();
    sheet.exec();
}

void openType(QWidget* page, ExpenseSearchController& controller) {
    ExpenseSearchSheet sheet(tr3(QStringLiteral("유형"), QStringLiteral("種類"), QStringLiteral("Type")), page);
    sheet.setObjectName(QStringLiteral("typeSheet"));
    using search::ExpenseTypeFilter;
    int index = 0;
    for (ExpenseTypeFilter type : {ExpenseTypeFilter::all, ExpenseTypeFilter::installment, ExpenseTypeFilter::fixedExpense,
                                   ExpenseTypeFilter::excludedFromBudget}) {
        // The object names follow the order of the list: type_0 is all, type_1 installment, type_2
        // fixedExpense and type_3 excludedFromBudget. Reordering the list changes which name a
        // filter has.
        sheet.addChoice(QStringLiteral("type_%1").arg(index++), search::label(type), controller.typeFilter() == type,
                        [&controller, type] { controller.chooseType(type); });
    }
    sheet.exec();
}

// The resolver is read while the rows are built; names and ids are copied into them, so nothing
// refers to it once the sheet is running.
void openPaymentMethods(QWidget* page, ExpenseSearchController& controller, const PaymentMethodResolver& resolver) {
    ExpenseSearchSheet sheet(tr3(QStringLiteral("지출수단"), QStringLiteral("支出手段"), QStringLiteral("Payment method")), page);
    sheet.setObjectName(QStringLiteral("paymentMethodSheet"));
    // Empty means no filter and ticks the first row. An empty optional equals no value, so neither
    // the "None" row nor a method is ticked along with it.
    const std::optional<QString> current = controller.paymentMethodFilter();
    sheet.addChoice(QStringLiteral("paymentMethodAll"), tr3(QStringLiteral("전체"), QStringLiteral("すべて"), QStringLiteral("All")),
                    !current, [&controller] { controller.choosePaymentMethod(std::nullopt); });
    sheet.addChoice(QStringLiteral("paymentMethodNone"), tr3(QStringLiteral("없음"), QStringLiteral("なし"), QStringLiteral("None")),
                    current == ExpenseSearchController::kNoPaymentMethod,
                    [&controller] { controller.choosePaymentMethod(ExpenseSearchController::kNoPaymentMethod); });
    for (const PaymentMethodEntity& method : resolver.allForFilter()) {
        QString label = method.name;
        // Deleted methods that the resolver lists remain available for filtering, with a suffix
        // that sets them apart from a current method of the same name.
        if (method.deletedAt)
            label += QStringLiteral(" (") + tr3(QStringLiteral("삭제됨"), QStringLiteral("削除済み"), QStringLiteral("Deleted")) +
                     QLatin1Char(')');
        sheet.addChoice(QStringLiteral("paymentMethod_") + method.id, label, current == method.id,
                        [&controller, id = method.id] { controller.choosePaymentMethod(id); });
    }
    sheet.exec();
}

// Returns the chosen days, both included in the pair as picked, or nothing if the dialog is
// cancelled or closed.
std::optional<PickedRange> pickDateRange(QWidget* page, const QDate& initialFirst, const QDate& initialLast, const QDate& today) {
    QDialog dialog(page);
    dialog.setObjectName(QStringLiteral("dateRangePicker"));
    dialog.setWindowTitle(tr3(QStringLiteral("기간 선택"), QStringLiteral("期間を選択"), QStringLiteral("Choose a period")));
    dialog.setLocale(interfaceLocale());
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendars = new QHBoxLayout;
    auto makeCalendar = [&](const QString& name, const QDate& selected) {
        auto* calendar = new QCalendarWidget(&dialog);
        calendar->setObjectName(name);
        calendar->setLocale(interfaceLocale());
        // The limits come before the selection, so that the initial date is held to them; days
        // after today cannot be picked.
        calendar->setDateRange(QDate(2000, 1, 1), today);
        calendar->setSelectedDate(selected);
        calendars->addWidget(calendar);
        return calendar;
    };
    QCalendarWidget* first = makeCalendar(QStringLiteral("rangeFirst"), initialFirst);
    QCalendarWidget* last = makeCalendar(QStringLiteral("rangeLast"), initialLast);
    layout->addLayout(calendars);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // Own texts replace Qt's standard ones, so that the buttons use the same language as the rest
    // of the dialog.
    buttons->button(QDialogButtonBox::Ok)->setText(tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QDate from = first->selectedDate();
    QDate to = last->selectedDate();
    // The two calendars are independent, so the days may come in reverse: 10 May and 3 May become
    // 3 May to 10 May. The same day in both gives a range of one day.
    if (to < from) std::swap(from, to);
    return PickedRange{from, to};
}

}  // namespace expense_search_sheets

}  // namespace quillet
