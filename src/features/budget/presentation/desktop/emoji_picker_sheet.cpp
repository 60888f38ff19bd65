/*
 * Shows a five-column grid of self-painted icon tiles in a sheet and answers the name of the icon
 * that is clicked. ask() builds and opens the sheet, and the constructor first maps the current
 * value, an icon name or an old emoji, to one of the offered names so that its cell is drawn as
 * selected. A click runs the cell's callback into choose(), which stores the name and then accepts
 * the sheet. The grid and the selection lookup read the same table, so they agree on what is
 * offered.
 */
#include "features/budget/presentation/desktop/emoji_picker_sheet.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/category_icons.h"
#include "widgets/category_icon.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace quillet {

namespace {

// One icon tile with its caption; paints itself so the selection border and
// the theme's tile colour follow the palette.
class EmojiPickerCell : public QWidget {
public:
    // The selection is fixed here and has no setter: a click ends the sheet, so no cell has to be
    // repainted as newly selected. onTap is called unchecked and must hold a function.
    EmojiPickerCell(const EmojiPickerChoice& choice, bool selected, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), _choice(choice), _selected(selected), _onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("emoji_cell_") + choice.iconName);
        setProperty("selected", selected);
        setCursor(Qt::PointingHandCursor);
        setToolTip(choice.caption);
        setFixedSize(64, 89);  // width to height 0.72
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Colours are looked up on every paint and not kept in the cell, so a repaint after a
        // theme change picks up the new ones.
        const AppColors& colours = AppColors::of(this);
        const CategoryIconData& entry = CategoryIcons::resolve(_choice.iconName);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A square from the width alone: 64 - 8 gives 56 a side, from 4 to 60. The margin of 4
        // leaves room for the glow, which reaches 3 beyond the tile and would otherwise be clipped
        // at the cell's edge. The glow is painted first so that the tile covers its middle.
        const QRectF tile(4, 4, width() - 8, width() - 8);
        if (_selected) {
            QColor glow = AppColors::primary;
            glow.setAlphaF(0.3);
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawRoundedRect(tile.adjusted(-3, -3, 3, 3), 16, 16);
        }
        painter.setBrush(colours.isDark ? entry.darkBackground : entry.lightBackground);
        painter.setPen(_selected ? QPen(AppColors::primary, 2.5) : Qt::NoPen);
        painter.drawRoundedRect(tile, 14, 14);
        CategoryIcon::paintGlyph(painter, tile, _choice.iconName, 26);
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setWeight(_selected ? QFont::DemiBold : QFont::Medium);
        painter.setFont(font);
        painter.setPen(_selected ? AppColors::primary : colours.textSecondary);
        // The caption starts at 60 + 6 = 66 and ends at 84, inside the cell's height of 89. A
        // taller font or a larger gap needs a taller cell.
        const QRectF captionArea(0, tile.bottom() + 6, width(), 18);
        painter.drawText(captionArea, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetrics(font).elidedText(_choice.caption, Qt::ElideRight, width()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A press that is dragged off the cell before release chooses nothing. The callback comes
        // last because it closes the sheet that owns this cell.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onTap();
    }

private:
    EmojiPickerChoice _choice;
    bool _selected;
    std::function<void()> _onTap;
};

}  // namespace

const std::vector<EmojiPickerChoice>& EmojiPickerBottomSheet::choices() {
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The order is the grid order, and 25 entries fill five rows of five exactly.
    static const std::vector<EmojiPickerChoice> table = {
        {QStringLiteral("restaurant"), QStringLiteral("식비")},
        {QStringLiteral("local_cafe"), QStringLiteral("카페")},
        {QStringLiteral("directions_car"), QStringLiteral("교통")},
        {QStringLiteral("shopping_bag"), QStringLiteral("쇼핑")},
        {QStringLiteral("groups"), QStringLiteral("모임비")},
        {QStringLiteral("fitness_center"), QStringLiteral("운동")},
        {QStringLiteral("liquor"), QStringLiteral("유흥")},
        {QStringLiteral("shopping_cart"), QStringLiteral("생활용품")},
        {QStringLiteral("home"), QStringLiteral("주거")},
        {QStringLiteral("medical_services"), QStringLiteral("의료")},
        {QStringLiteral("card_giftcard"), QStringLiteral("경조사")},
        {QStringLiteral("savings"), QStringLiteral("저축")},
        {QStringLiteral("content_cut"), QStringLiteral("미용")},
        {QStringLiteral("school"), QStringLiteral("교육")},
        {QStringLiteral("checkroom"), QStringLiteral("패션")},
        {QStringLiteral("receipt_long"), QStringLiteral("공과금")},
        {QStringLiteral("phone_iphone"), QStringLiteral("통신")},
        {QStringLiteral("palette"), QStringLiteral("여가/취미")},
        {QStringLiteral("security"), QStringLiteral("보험")},
        {QStringLiteral("pets"), QStringLiteral("반려동물")},
        {QStringLiteral("flight"), QStringLiteral("여행")},
        {QStringLiteral("theater_comedy"), QStringLiteral("문화")},
        {QStringLiteral("autorenew"), QStringLiteral("구독")},
        {QStringLiteral("child_care"), QStringLiteral("육아")},
        {QStringLiteral("more_horiz"), QStringLiteral("기타")},
    };
    return table;
}

// Compares each offered name with the value itself and with the name its old emoji maps to, if
// there is one. A value that matches neither way gives none, and the sheet then opens with no cell
// selected.
std::optional<QString> EmojiPickerBottomSheet::selectedIconFor(const std::optional<QString>& currentEmoji) {
    if (!currentEmoji) return std::nullopt;
    const std::optional<QString> legacy = CategoryIcons::iconNameForLegacyEmoji(*currentEmoji);
    for (const EmojiPickerChoice& choice : choices())
        if (choice.iconName == *currentEmoji || (legacy && choice.iconName == *legacy)) return choice.iconName;
    return std::nullopt;
}

EmojiPickerBottomSheet::EmojiPickerBottomSheet(std::optional<QString> currentEmoji, QWidget* parent)
    : SheetFrame(QStringLiteral("emoji_picker_sheet"), parent) {
    body()->addWidget(sheetTitle(tr3(QStringLiteral("아이콘 선택"), QStringLiteral("アイコン選択"), QStringLiteral("Select icon")),
                                 QStringLiteral("emoji_picker_title"), this));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    const std::optional<QString> selected = selectedIconFor(currentEmoji);
    int index = 0;
    for (const EmojiPickerChoice& choice : choices()) {
        const QString name = choice.iconName;
        // With no selection the optional equals no name, so every cell is built unselected. The
        // name is captured by value, and the sheet is the cell's parent, so the captured pointer
        // lives as long as the cell does.
        auto* cell = new EmojiPickerCell(choice, selected == name, [this, name] { choose(name); }, this);
        // Fills row by row: index 7 lands in row 1, column 2.
        grid->addWidget(cell, index / 5, index % 5);
        ++index;
    }
    body()->addLayout(grid);
}

// The name is stored before accept(), so result() already holds it when the sheet finishes. A
// dismissed sheet doesn't pass through here and keeps an empty result. The name isn't checked
// against the offered ones.
void EmojiPickerBottomSheet::choose(const QString& iconName) {
    _choice = iconName;
    accept();
}

// Not a coroutine itself: the sheet is constructed during the call, and the caller gets the task
// of openForResult() to await.
QCoro::Task<std::optional<QString>> EmojiPickerBottomSheet::ask(QWidget* parent, std::optional<QString> currentEmoji) {
    return openForResult(new EmojiPickerBottomSheet(std::move(currentEmoji), parent));
}

}  // namespace quillet
