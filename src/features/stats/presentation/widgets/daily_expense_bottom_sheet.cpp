/*
 * Builds the sheet for one day's spending and runs it modally inside a SheetFrame. The coroutine
 * at the end has the frame and its content made, then waits on the frame; the content widget
 * builds its header, and either a celebration or a scrolling list of expenses, once in its
 * constructor. The close button only calls the callback it was given, and that callback hides and
 * accepts the frame. The list's height follows from a stored reference height, first the primary
 * screen's and then the host window's, so the window's height is passed in before the frame is
 * docked.
 */
#include "features/stats/presentation/widgets/daily_expense_bottom_sheet.h"

#include "core/currency/currency_provider.h"
#include "features/expense/domain/cycle_spending_service.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "services/category_service.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "theme/scheme_colors.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"
#include "widgets/row_painting.h"
#include "widgets/sheet_frame.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include <cmath>

namespace quillet {

namespace {

// The list's limit as a share of the reference height: for a window 800 pixels high, 320 pixels.
constexpr qreal kDailySheetListShare = 0.4;
constexpr int kDailySheetMaxWidth = 640;  // a bottom sheet's width on a wide window
// Both celebration colours are constants and not taken from SchemeColors, so they stay the same
// under every theme.
const QColor kDailySheetCelebrationIcon = QColor::fromRgba(0xFF66BB6A);
const QColor kDailySheetCelebrationText = QColor::fromRgba(0xFF43A047);

// One line of plain text (stores and category names come from outside).
QLabel* dailySheetLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& colour, QWidget* parent) {
    // Wrapping is off so that a long store name cannot make its row taller. The transparent
    // background lets the surface filled by paintEvent show behind the text.
    QLabel* label = plainLabel(text, QString(), parent, pixelSize, weight);
    label->setWordWrap(false);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(colour)));
    return label;
}

// The colour is the background of a frame fixed at one pixel high. The border is switched off so
// that it cannot cover that single pixel.
QFrame* dailySheetDivider(const QColor& colour, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColour(colour)));
    return line;
}

// "3건 · 12,000원", "3件 · 12,000円", "3 items · $12,000" in the interface language.
QString dailySheetCountLine(int count, const QString& total) {
    return QString::number(count) + tr3(QStringLiteral("건 · "), QStringLiteral("件 · "), QStringLiteral(" items · ")) + total;
}

}  // namespace

// The arguments are moved into members, so the body reads _date and _expenses; the parameters are
// left moved-from. The container is used only during construction and not kept. Formatter, texts
// and label colours are therefore settled here, and showing other expenses or another currency
// takes a new sheet.
DailyExpenseBottomSheet::DailyExpenseBottomSheet(ProviderContainer& container, QDateTime date, QList<Expense> expenses,
                                                 std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), _date(std::move(date)), _expenses(std::move(expenses)), _onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("dailyExpenseBottomSheet"));
    // paintEvent fills the background itself, so no styled background is wanted.
    setAttribute(Qt::WA_StyledBackground, false);
    // ClickFocus keeps the sheet out of the Tab chain; Tab goes on to the close button, which has
    // TabFocus.
    setFocusPolicy(Qt::ClickFocus);
    const std::shared_ptr<const CurrencyFormatter> formatter = container.read(currencyFormatterProvider);
    const std::shared_ptr<const CurrencyConfig> config = container.read(currencyConfigProvider);
    const SchemeColors& scheme = SchemeColors::of(parent ? parent : this);
    const QColor muted = scheme.onSurfaceVariant;
    // Must come before fitList below, which derives the list's limit from it. Without a primary
    // screen the height stays 0, and the list has no height until setScreenHeight is called.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) _screenHeight = screen->availableGeometry().height();

    auto* layout = new QVBoxLayout(this);
    // The sheet frame around it draws the drag handle.
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    _dateLabel = dailySheetLabel(config->formatDateWithDay(_date.date()), 22, QFont::Bold, scheme.onSurface, this);
    _dateLabel->setObjectName(QStringLiteral("daily_expense_date"));
    // The count takes in every expense of the list, while the total is whatever budgetIncludedSum
    // returns for them, so the total need not match the sum of the rows.
    _countLabel = dailySheetLabel(
        dailySheetCountLine(int(_expenses.size()), formatter->format(CycleSpendingService::budgetIncludedSum(_expenses))), 14,
        QFont::Normal, muted, this);
    _countLabel->setObjectName(QStringLiteral("daily_expense_count"));
    titles->addWidget(_dateLabel);
    titles->addWidget(_countLabel);
    // The stretch gives the titles all spare width and keeps the close button at the right edge.
    header->addLayout(titles, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("daily_expense_close"));
    close->setAutoRaise(true);
    close->setIcon(IconFont::icon(QStringLiteral("close"), scheme.onSurface, 24));
    close->setIconSize(QSize(24, 24));
    close->setCursor(Qt::PointingHandCursor);
    close->setFocusPolicy(Qt::TabFocus);
    close->setToolTip(tr3(QStringLiteral("닫기"), QStringLiteral("閉じる"), QStringLiteral("Close")));
    // The sheet does not close itself: whoever owns it does that in the callback. With an empty
    // callback the click has no effect.
    connect(close, &QToolButton::clicked, this, [this] {
        if (_onClose) _onClose();
    });
    header->addWidget(close, 0, Qt::AlignVCenter);
    layout->addLayout(header);
    layout->addWidget(dailySheetDivider(scheme.outlineVariant, this));

    // Exactly one of _celebration and _list is created and the other stays null. fitList and
    // rows() rely on this to recognise a day without expenses.
    if (_expenses.isEmpty()) {
        _celebration = new QWidget(this);
        _celebration->setObjectName(QStringLiteral("daily_expense_celebration"));
        auto* column = new QVBoxLayout(_celebration);
        column->setContentsMargins(32, 32, 32, 32);
        column->setSpacing(0);
        // The glyph is ordinary label text, so it appears as a picture only with the icon font set
        // on the next line.
        auto* icon = new QLabel(IconFont::glyph(QStringLiteral("celebration")), _celebration);
        icon->setFont(IconFont::font(48));
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(kDailySheetCelebrationIcon)));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addSpacing(12);
        column->addWidget(dailySheetLabel(tr3(QStringLiteral("무지출 데이!"), QStringLiteral("無支出デー！"), QStringLiteral("No-Spend Day!")) +
                                              QStringLiteral(" 🎉"),
                                          16, QFont::Bold, kDailySheetCelebrationText, _celebration),
                          0, Qt::AlignHCenter);
        column->addSpacing(4);
        column->addWidget(dailySheetLabel(tr3(QStringLiteral("이 날은 지출이 없었어요"), QStringLiteral("この日は支出がありませんでした"),
                                              QStringLiteral("No spending on this day")),
                                          14, QFont::Normal, muted, _celebration),
                          0, Qt::AlignHCenter);
        layout->addWidget(_celebration);
    } else {
        _list = new QScrollArea(this);
        _list->setObjectName(QStringLiteral("daily_expense_list"));
        _list->setFrameShape(QFrame::NoFrame);
        // The body follows the width of the viewport, so rows fill the list and no horizontal
        // scroll bar is needed.
        _list->setWidgetResizable(true);
        _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The second selector reaches the body through the viewport. Both are transparent so that
        // the sheet's own surface colour shows behind the rows.
        _list->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        _listBody = new QWidget(_list);
        auto* rows = new QVBoxLayout(_listBody);
        rows->setContentsMargins(0, 8, 0, 8);
        rows->setSpacing(0);
        for (int i = 0; i < _expenses.size(); ++i) {
            // Dividers stand only between rows, so three expenses get two. The indent of 72 is the
            // sum of the row's left margin of 16, the 40 given to CategoryIcon and the spacing of
            // 16; change them together.
            if (i > 0) {
                auto* indent = new QHBoxLayout;
                indent->setContentsMargins(72, 0, 0, 0);
                indent->addWidget(dailySheetDivider(row_painting::withAlpha(scheme.outlineVariant, 0.5), _listBody));
                rows->addLayout(indent);
            }
            QWidget* row = buildRow(_expenses[i], *formatter, _listBody);
            // rows() finds the rows by this name, so the pattern must stay the same in both
            // places.
            row->setObjectName(QStringLiteral("daily_expense_row_%1").arg(i));
            rows->addWidget(row);
        }
        _list->setWidget(_listBody);
        layout->addWidget(_list);
        // Runs after all rows are in the layout, because it measures the size hint of the finished
        // body.
        fitList();
    }
    layout->addSpacing(8);  // the bottom safe area, none on a desktop, plus 8
}

// The row belongs to `parent`, and its labels and icon belong to the row. The label names repeat
// in every row, so a search for one of them has to start from a single row.
QWidget* DailyExpenseBottomSheet::buildRow(const Expense& expense, const CurrencyFormatter& formatter, QWidget* parent) const {
    const SchemeColors& scheme = SchemeColors::of(this);
    auto* row = new QWidget(parent);
    row->setMinimumHeight(64);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 8, 24, 8);
    line->setSpacing(16);
    line->addWidget(new CategoryIcon(CategoryService::getEmojiSync(expense.categoryId), 20, true, 40, 10, row), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* store = dailySheetLabel(expense.store, 16, QFont::Medium, scheme.onSurface, row);
    store->setObjectName(QStringLiteral("daily_expense_store"));
    texts->addWidget(store);
    auto* subtitle = new QHBoxLayout;
    subtitle->setSpacing(8);
    QLabel* category = dailySheetLabel(CategoryService::getNameSync(expense.categoryId), 12, QFont::Normal, scheme.onSurfaceVariant, row);
    category->setObjectName(QStringLiteral("daily_expense_category"));
    subtitle->addWidget(category);
    // The stored milliseconds are turned into local time: a value of 0 reads 09:00 on a machine
    // set to UTC+9.
    QLabel* time = dailySheetLabel(QDateTime::fromMSecsSinceEpoch(expense.date).toString(QStringLiteral("HH:mm")), 12, QFont::Normal,
                                   row_painting::withAlpha(scheme.onSurfaceVariant, 0.7), row);
    time->setObjectName(QStringLiteral("daily_expense_time"));
    subtitle->addWidget(time);
    subtitle->addStretch(1);
    texts->addLayout(subtitle);
    line->addLayout(texts, 1);
    // Truncation goes towards zero and is done per row: 1999.9 shows as 1999, and two expenses of
    // 1.5 show as 1 and 1.
    QLabel* amount = dailySheetLabel(formatter.format(qint64(std::trunc(expense.amount))), 16, QFont::Bold, scheme.onSurface, row);
    amount->setObjectName(QStringLiteral("daily_expense_amount"));
    line->addWidget(amount, 0, Qt::AlignVCenter);
    return row;
}

// Looks the rows up by position, which fixes their order, and only among the body's direct
// children. For a day without expenses the result is empty.
QList<QWidget*> DailyExpenseBottomSheet::rows() const {
    QList<QWidget*> found;
    if (!_listBody) return found;
    for (int i = 0; i < _expenses.size(); ++i)
        if (auto* row = _listBody->findChild<QWidget*>(QStringLiteral("daily_expense_row_%1").arg(i), Qt::FindDirectChildrenOnly))
            found << row;
    return found;
}

// The cast drops the fraction: a height of 901 gives 360.
int DailyExpenseBottomSheet::listMaximumHeight() const { return int(_screenHeight * kDailySheetListShare); }

void DailyExpenseBottomSheet::setScreenHeight(int height) {
    _screenHeight = height;
    fitList();
}

// Gives the list the height of its content up to the limit. Three rows of 64 with two dividers and
// 16 of margins make 210, which fits under a limit of 320 and shows without a scroll bar; ten such
// rows make 665, so the list stays at 320 and scrolls. Returns at once when there is no list, so
// setScreenHeight may be called on a day without expenses too.
void DailyExpenseBottomSheet::fitList() {
    if (!_list || !_listBody) return;
    const int content = _listBody->sizeHint().height();
    _list->setFixedHeight(std::min(content, listMaximumHeight()));
    _list->setVerticalScrollBarPolicy(content > listMaximumHeight() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateGeometry();
}

// The sheet takes the focus itself, so that its close button does not open
// with a focus ring; Tab reaches the button.
void DailyExpenseBottomSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

// The surface colour is looked up at each paint, unlike the label colours, which were fixed when
// the sheet was built.
void DailyExpenseBottomSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), SchemeColors::of(this).surface);
}

namespace {

// The day sheet in the shared sheet frame, docked at the bottom of the
// host's window in the sheet's surface colour.
SheetFrame* openDailyExpenseSheet(QWidget* host, ProviderContainer& container, QDateTime date, QList<Expense> expenses,
                                  std::function<void()> onClose) {
    QWidget* window = host ? host->window() : nullptr;
    auto* frame = new SheetFrame(QStringLiteral("dailyExpenseSheetDialog"), window, kDailySheetMaxWidth);
    frame->setFrameMargins(QMargins(0, 10, 0, 0));
    // The sheet paints only its own rectangle. The frame around it gets the same surface through
    // its Window colour, which autoFillBackground paints.
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, SchemeColors::of(host).surface);
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    // A QPointer turns null when the frame is deleted, so the callback tests it before each use,
    // again after `onClose` has run. `onClose` is reached only through the close button; a frame
    // dismissed in another way does not call it.
    QPointer<SheetFrame> closing = frame;
    // The close button closes the sheet first, then tells the host; the
    // waiting caller goes on only after that.
    auto* sheet = new DailyExpenseBottomSheet(container, std::move(date), std::move(expenses),
                                              [closing, onClose = std::move(onClose)] {
                                                  if (closing) closing->hide();
                                                  if (onClose) onClose();
                                                  if (closing) closing->accept();
                                              },
                                              frame);
    // Replaces the screen's height from the constructor before docking, so that the frame is
    // placed with the list at its final height.
    if (window) sheet->setScreenHeight(window->height());
    frame->body()->addWidget(sheet);
    frame->dockAtWindowBottom(kDailySheetMaxWidth);
    return frame;
}

}  // namespace

QCoro::Task<void> showDailyExpenseBottomSheet(QWidget* host, ProviderContainer& container, QDateTime date, QList<Expense> expenses,
                                              std::function<void()> onClose) {
    // The frame is fully built before the wait begins, and `container` is not used after that
    // point.
    co_await SheetFrame::openAndWait(openDailyExpenseSheet(host, container, std::move(date), std::move(expenses), std::move(onClose)));
}

}  // namespace quillet
