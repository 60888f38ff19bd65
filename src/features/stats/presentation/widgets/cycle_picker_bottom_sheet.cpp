/*
 * Shows a sheet with a list of budget cycles and hands the one the user picks to a callback. The
 * sheet owns a loading state and a list model: the state's changed signal runs render, which shows
 * a spinner, a no-data text or the list, and copies the loaded cycles into the model. A delegate
 * then paints each row from the model's roles. A click or key activation goes through pickRow,
 * which accepts one pick, calls the callback and then closes the sheet. The signal is connected
 * before loading starts, so that no change is missed.
 */
#include "features/stats/presentation/widgets/cycle_picker_bottom_sheet.h"

#include "base/fire_and_forget.h"
#include "features/budget/domain/budget_repository_provider.h"
#include "features/stats/presentation/cycle_picker_list_model.h"
#include "features/stats/presentation/cycle_picker_state.h"
#include "l10n/app_language.h"
#include "platform/state/provider_container.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"
#include "widgets/plain_label.h"
#include "widgets/progress_spinner.h"

#include <QFrame>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace quillet {

namespace {

constexpr int kTileHeight = 56;
// Added to the height of a row and taken off again as half above and half below when painting, so
// two neighbouring tiles stand 4 pixels apart.
constexpr int kTileGap = 4;
constexpr int kMaxWindowShare = 70;  // percent of the window's height

// One cycle's tile: the check slot, the label and, on the cycle in
// progress, a small badge at its end.
class CycleTileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {0, kTileHeight + kTileGap};  // the view gives every tile its width
    }

    // Paints from the outside in: background, check mark, badge, then the label in the width that
    // is left. Whether a tile looks selected comes from the model's SelectedRole, not from the
    // view's selection, which is switched off.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const AppColors& colours = AppColors::of(option.widget ? option.widget->window() : nullptr);
        const bool selected = index.data(CyclePickerListModel::SelectedRole).toBool();
        const bool inProgress = index.data(CyclePickerListModel::InProgressRole).toBool();
        // A row is 60 pixels high; taking 2 from the top and 2 from the bottom leaves the 56 pixel
        // tile centred in it.
        const QRect tile = option.rect.adjusted(0, kTileGap / 2, 0, -kTileGap / 2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // Selection is tested first, so a selected tile keeps its tint and outline under the mouse
        // or with the keyboard focus; the muted fill marks only the other tiles.
        if (selected) {
            QColor tint = AppColors::primary;
            tint.setAlphaF(0.08);
            painter->fillPath(shape, tint);
            painter->setPen(QPen(AppColors::primary, 1.5));
            painter->drawPath(shape);
        } else if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            painter->fillPath(shape, colours.surfaceMuted);
        }
        // The slot is reserved on unselected tiles too, so that all labels start at the same x.
        const QRect check(tile.left() + 12, tile.top(), 24, tile.height());
        if (selected) {
            painter->setFont(IconFont::font(22));
            painter->setPen(AppColors::primary);
            painter->drawText(check, Qt::AlignCenter, IconFont::glyph(QStringLiteral("check_circle")));
        }
        // The right limit for what is still to be drawn. The badge moves it left, so the label
        // can't run under it. In a tile from x 0 to 359 it starts at 343; a badge 70 wide begins
        // at 273 and leaves 265 as the limit.
        int right = tile.right() - 16;
        if (inProgress) {
            QFont badgeFont = option.font;
            badgeFont.setPixelSize(11);
            badgeFont.setWeight(QFont::DemiBold);
            const QString badge = tr3(QStringLiteral("진행 중"), QStringLiteral("進行中"), QStringLiteral("In progress"));
            // Measured in the badge's own font, as the text differs in length by language; the 16
            // pixels give 8 of padding on each side.
            const int width = QFontMetrics(badgeFont).horizontalAdvance(badge) + 16;
            const QRect pill(right - width, tile.center().y() - 11, width, 22);
            QColor tint = AppColors::primary;
            tint.setAlphaF(0.15);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tint);
            painter->drawRoundedRect(pill, 11, 11);
            painter->setFont(badgeFont);
            painter->setPen(AppColors::primary);
            painter->drawText(pill, Qt::AlignCenter, badge);
            right = pill.left() - 8;
        }
        QFont labelFont = option.font;
        labelFont.setPixelSize(15);
        labelFont.setWeight(selected ? QFont::Bold : QFont::Normal);
        painter->setFont(labelFont);
        painter->setPen(selected ? AppColors::primary : colours.textPrimary);
        // With the check slot ending at x 35 the label starts at 47. It is 296 wide when the limit
        // is 343, and 218 when a badge has brought it to 265.
        const QRect label(check.right() + 12, tile.top(), right - check.right() - 12, tile.height());
        // The text is shortened with the painter's current metrics, so the font must be set before
        // this: a bold label needs more room than a normal one.
        painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, label.width()));
        painter->restore();
    }
};

}  // namespace

// The state and the model are children of the sheet and live as long as it does. Spinner, no-data
// text and list are all added to the same layout; hidden widgets take no room there, so the
// visible one fills the place below the divider.
CyclePickerBottomSheet::CyclePickerBottomSheet(std::shared_ptr<BudgetRepository> budgets, QDateTime shownStart,
                                               OnSelected onSelected, QWidget* parent)
    : SheetFrame(QStringLiteral("cycle_picker_sheet"), parent),
      _shownStart(std::move(shownStart)),
      _onSelected(std::move(onSelected)),
      _state(new CyclePickerState(std::move(budgets), this)),
      _model(new CyclePickerListModel(this)) {
    const AppColors& colours = AppColors::of(parent);
    body()->setSpacing(6);
    body()->addWidget(sheetTitle(tr3(QStringLiteral("예산 주기 선택"), QStringLiteral("予算サイクルを選択"),
                                     QStringLiteral("Select Budget Cycle")),
                                 QStringLiteral("cycle_picker_title"), this));
    QLabel* subtitle = plainLabel(tr3(QStringLiteral("예산 시작일 기준 주기로 표시됩니다"),
                                      QStringLiteral("予算開始日基準のサイクルで表示されます"),
                                      QStringLiteral("Shown by budget cycles based on your start day")),
                                  QStringLiteral("cycle_picker_subtitle"), this, 13);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
    body()->addWidget(subtitle);
    body()->addSpacing(8);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("cycle_picker_divider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(colours.divider.name()));
    body()->addWidget(divider);

    _spinner = new ProgressSpinner(32, this);
    _spinner->setObjectName(QStringLiteral("cycle_picker_loading"));
    _spinner->setColour(AppColors::primary);
    body()->addWidget(_spinner, 0, Qt::AlignHCenter);
    _emptyText = plainLabel(tr3(QStringLiteral("데이터가 없습니다"), QStringLiteral("データがありません"),
                                QStringLiteral("No data available")),
                            QStringLiteral("cycle_picker_empty"), this);
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setMinimumHeight(96);
    _emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(colours.textSecondary.name()));
    body()->addWidget(_emptyText);

    _list = new QListView(this);
    _list->setObjectName(QStringLiteral("cycle_picker_list"));
    _list->setModel(_model);
    _list->setItemDelegate(new CycleTileDelegate(_list));
    // Holds because the delegate gives every row the same height; a delegate with varying heights
    // would have to drop this.
    _list->setUniformItemSizes(true);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setMouseTracking(true);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    body()->addWidget(_list, 1);
    // A click and Enter both activate on some styles; pickRow takes the first.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    connect(_list, &QListView::activated, this, [this](const QModelIndex& index) { pickRow(index.row()); });

    connect(_state, &CyclePickerState::changed, this, &CyclePickerBottomSheet::render);
    // Puts the three views in line with the state as it stands, before loading has reported
    // anything.
    render();
    fireAndForget(_state->loadCycles(), QStringLiteral("CyclePicker"));
}

// The container is read only while the sheet is built, before the wait. The task ends when the
// sheet's own wait does; the pick itself travels through the callback, not through the result.
QCoro::Task<void> CyclePickerBottomSheet::present(QWidget* parent, ProviderContainer& container, QDateTime shownStart,
                                                  OnSelected onSelected) {
    QPointer<SheetFrame> sheet =
        new CyclePickerBottomSheet(container.read(budgetRepositoryProvider), std::move(shownStart), std::move(onSelected), parent);
    co_await SheetFrame::openAndWait(sheet);
}

void CyclePickerBottomSheet::pickRow(int row) {
    if (_picked || row < 0 || row >= _model->rowCount()) return;
    // Set before the callback runs, so a second signal that arrives while the callback is still at
    // work is dropped as well.
    _picked = true;
    // A local copy, so the callback's argument doesn't depend on the model's rows staying as they
    // are.
    const BudgetCycle cycle = _model->cycleAt(row);
    // The caller hears of the pick before the sheet goes.
    if (_onSelected) _onSelected(cycle);
    accept();
}

// Works out the height limit again at each show from the parent's window: 800 pixels give 560,
// while 300 would give 210 and are raised to 240. Without a parent no limit is set here.
void CyclePickerBottomSheet::showEvent(QShowEvent* event) {
    SheetFrame::showEvent(event);
    if (const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr)
        setMaximumHeight(std::max(240, host->height() * kMaxWindowShare / 100));
}

void CyclePickerBottomSheet::done(int result) {
    _state->close();
    SheetFrame::done(result);
}

// Runs once from the constructor and again on every change of the state, so it must cope with any
// state and with being repeated.
void CyclePickerBottomSheet::render() {
    const bool loading = _state->loading();
    // A finished load that left no list counts as empty, just like a list without entries.
    const bool empty = !loading && (!_state->cycles() || _state->cycles()->isEmpty());
    _spinner->setVisible(loading);
    _emptyText->setVisible(empty);
    _list->setVisible(!loading && !empty);
    // Past this point the state holds a list with at least one cycle, which the dereference and
    // the fallback to row 0 below rely on.
    if (loading || empty) return;
    _model->setCycles(*_state->cycles(), _state->currentCycle(), _shownStart);
    // As tall as its tiles, scrolling within the sheet's height limit.
    _list->setMinimumHeight(std::min(_model->rowCount(), 6) * (kTileHeight + kTileGap));
    const int selected = _model->selectedRow();
    // Without a selected row the first one becomes current, so the arrow keys and Enter have a row
    // to start from.
    const QModelIndex focus = _model->index(selected >= 0 ? selected : 0);
    _list->setCurrentIndex(focus);
    _list->scrollTo(focus, QAbstractItemView::PositionAtCenter);
    _list->setFocus();
}

}  // namespace quillet
