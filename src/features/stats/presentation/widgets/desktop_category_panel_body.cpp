/*
 * Lays out a small ring, up to four category rows and, for longer lists, one row that sums up the
 * others. The constructor fixes the number of rows and their colours; setEntries later changes
 * only texts and figures and refuses a list that needs another layout. showRest computes the ring
 * and the summary row from _entries for both of them. Comparisons are separate: after setEntries
 * the caller must use setPreviousAmounts again, or badges on show keep their old differences.
 */
#include "features/stats/presentation/widgets/desktop_category_panel_body.h"

#include "core/currency/currency_formatter.h"
#include "features/stats/presentation/widgets/desktop_mini_donut.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quillet {

namespace {

// The values carry their alpha in the top byte, and fromRgba keeps it, so FF there makes them
// opaque.
const QRgb kCategoryPanelPalette[] = {0xFF6366F1, 0xFF22C55E, 0xFFF59E0B, 0xFFEC4899,
                                      0xFF00B4B4, 0xFFF97316, 0xFF8B5CF6, 0xFF06B6D4};
const QColor kCategoryPanelPrimaryLight = QColor::fromRgba(0xFF111817);
const QColor kCategoryPanelSecondaryLight = QColor::fromRgba(0xFF5A7C79);
const QColor kCategoryPanelSecondaryDark = QColor::fromRgba(0xFFA0A0A0);

// The count goes in after the language is chosen, so each text needs its own %1.
QString categoryPanelRestLabel(int count) {
    return tr3(QStringLiteral("그 외 %1개"), QStringLiteral("その他%1件"), QStringLiteral("%1 more")).arg(count);
}

}  // namespace

const QColor DesktopCategoryPanelBody::kRestColour = QColor::fromRgba(0xFF9CA3AF);

// The number is written with a point in any locale: 1.0 gives "100.0%". Each share is rounded by
// itself, so three equal thirds read 33.3% each and add up to 99.9%.
QString DesktopCategoryPanelBody::shareText(double share) { return QString::number(share * 100.0, 'f', 1) + QStringLiteral("%"); }

// Positions past the palette start over: with eight colours, 8 gives the first again. A position
// must not be negative, as the remainder would then be negative too and fall outside the array.
QColor DesktopCategoryPanelBody::paletteColour(int position) {
    return QColor::fromRgba(kCategoryPanelPalette[position % int(std::size(kCategoryPanelPalette))]);
}

namespace {

// What the ring and the rest row show of the entries past the four largest.
struct CategoryPanelRest {
    qint64 amount = 0;
    double share = 0.0;
    QStringList lines;
    DesktopDonutSlices slices;
};

// With six entries, those at 4 and 5 are summed: shares of 0.05 and 0.03 make 0.08, and the ring
// gets five slices. With three entries the sums stay zero, the lines stay empty and the ring gets
// three slices.
CategoryPanelRest categoryPanelRestOf(const QList<DesktopCategoryPanelEntry>& entries, const CurrencyFormatter& formatter) {
    // The type is spelled out because the constant is an int and the list size is not, and
    // std::min needs both to be the same.
    const int topCount = int(std::min<qsizetype>(DesktopCategoryPanelBody::kTopCount, entries.size()));
    CategoryPanelRest rest;
    for (int i = topCount; i < entries.size(); ++i) {
        rest.amount += entries[i].amount;
        rest.share += entries[i].share;
        rest.lines << entries[i].name + QStringLiteral(": ") + formatter.format(entries[i].amount);
    }
    auto slices = std::make_shared<QList<DesktopDonutSlice>>();
    for (int i = 0; i < topCount; ++i) slices->append({entries[i].share, DesktopCategoryPanelBody::paletteColour(i)});
    // Uses the same condition as the rest row, so the grey slice and that row appear together.
    if (entries.size() > DesktopCategoryPanelBody::kTopCount) slices->append({rest.share, DesktopCategoryPanelBody::kRestColour});
    rest.slices = std::move(slices);
    return rest;
}

}  // namespace

DesktopCategoryPanelBody::DesktopCategoryPanelBody(const QList<DesktopCategoryPanelEntry>& entries,
                                                   std::shared_ptr<const CurrencyFormatter> formatter,
                                                   std::function<void(std::optional<int>)> onTap, QWidget* parent)
    : QWidget(parent), _entries(entries), _formatter(std::move(formatter)) {
    setObjectName(QStringLiteral("category_panel_body"));
    // Light or dark is decided here once; setEntries does not recolour the rows.
    const bool dark = AppColors::of(parent ? parent : this).isDark;
    // The dot is left blank here and filled in for each row below.
    const DesktopCompactCategoryRow::Look textLook{QColor(), dark ? QColor(Qt::white) : kCategoryPanelPrimaryLight,
                                                   dark ? kCategoryPanelSecondaryDark : kCategoryPanelSecondaryLight};
    const int topCount = int(std::min<qsizetype>(kTopCount, _entries.size()));
    const bool hasRest = _entries.size() > kTopCount;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _donut = new DesktopMiniDonut(this);
    column->addWidget(_donut, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    for (int i = 0; i < topCount; ++i) {
        DesktopCompactCategoryRow::Look look = textLook;
        look.dot = paletteColour(i);
        // The row captures its position, not its entry, so the tap still fits after setEntries has
        // put another category there.
        auto* row = new DesktopCompactCategoryRow(look, _entries[i].name, _formatter->format(_entries[i].amount),
                                                  shareText(_entries[i].share), [onTap, i] { onTap(i); }, this);
        row->setObjectName(QStringLiteral("compact_category_row_%1").arg(i));
        _rows.append(row);
        column->addWidget(row);
    }
    if (hasRest) {
        DesktopCompactCategoryRow::Look look = textLook;
        look.dot = kRestColour;
        // The texts start empty because showRest fills them at the end of the constructor.
        _restRow = new DesktopCompactCategoryRow(look, QString(), QString(), QString(), [onTap] { onTap(std::nullopt); }, this);
        _restRow->setObjectName(QStringLiteral("compact_category_rest_row"));
        column->addWidget(_restRow);
    }
    // Takes up the spare height, so that the rows stay together at the top.
    column->addStretch(1);
    // Has to come after the rows are made, since the rest count is worked out from their number.
    showRest();
}

// Going from six entries to nine fits, as both need four rows and a rest row. Going from four to
// five, or from three to two, does not. The colours belong to positions, so they stay right when
// the categories change.
bool DesktopCategoryPanelBody::setEntries(const QList<DesktopCategoryPanelEntry>& entries) {
    const int topCount = int(std::min<qsizetype>(kTopCount, entries.size()));
    const bool hasRest = entries.size() > kTopCount;
    if (topCount != _rows.size() || hasRest != (_restRow != nullptr)) return false;
    _entries = entries;
    for (int i = 0; i < topCount; ++i)
        _rows[i]->setTexts(_entries[i].name, _formatter->format(_entries[i].amount), shareText(_entries[i].share));
    showRest();
    return true;
}

// The ring is updated even when there is no rest row. In the tooltip the names are escaped before
// newlines become break tags; the other way round, the breaks would be escaped as well.
void DesktopCategoryPanelBody::showRest() {
    CategoryPanelRest rest = categoryPanelRestOf(_entries, *_formatter);
    _donut->setSlices(std::move(rest.slices));
    if (!_restRow) return;
    // The number is what the rows leave over: nine entries with four rows give 5.
    _restRow->setTexts(categoryPanelRestLabel(int(_entries.size()) - int(_rows.size())), _formatter->format(rest.amount),
                       shareText(rest.share));
    // Names come from outside: the tooltip stays plain text.
    _restRow->setToolTip(QStringLiteral("<qt>") +
                         rest.lines.join(QStringLiteral("\n")).toHtmlEscaped().replace(QStringLiteral("\n"), QStringLiteral("<br>")) +
                         QStringLiteral("</qt>"));
    // Holds the lines as they are, without the escaping done for the tooltip.
    _restRow->setProperty("restLines", rest.lines);
}

// None returns the rows to their shares. A list shorter than the entries counts as 0 for the
// positions it lacks.
void DesktopCategoryPanelBody::setPreviousAmounts(const std::optional<QList<qint64>>& previous) {
    const int topCount = int(_rows.size());
    for (int i = 0; i < topCount; ++i) {
        if (!previous) {
            _rows[i]->setComparison(std::nullopt);
            continue;
        }
        _rows[i]->setComparison(DesktopCategoryComparison{previous->value(i, 0), _entries[i].amount, _formatter});
    }
    if (!_restRow) return;
    if (!previous) {
        _restRow->setComparison(std::nullopt);
        return;
    }
    // Both sides are summed before they are compared: 5000 and 3000 now against 6000 and 0 before
    // give 8000 against 6000, one rise of 2000.
    qint64 previousRest = 0;
    qint64 currentRest = 0;
    for (int i = topCount; i < _entries.size(); ++i) {
        previousRest += previous->value(i, 0);
        currentRest += _entries[i].amount;
    }
    _restRow->setComparison(DesktopCategoryComparison{previousRest, currentRest, _formatter});
}

// The colour is written into the style once, when the message is made.
QWidget* desktopCategoryPanelMessage(const QString& text, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 20, 20, 20);
    QLabel* label = plainLabel(text, QStringLiteral("category_panel_message"), box, 14);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColour(AppColors::of(box).textSecondary)));
    layout->addWidget(label);
    return box;
}

QString desktopCategoryPanelTitle() {
    return tr3(QStringLiteral("카테고리 분석"), QStringLiteral("カテゴリー分析"), QStringLiteral("Category Analysis"));
}

QString desktopCategoryPanelNoSpendingText() {
    return tr3(QStringLiteral("지출 데이터가 없습니다"), QStringLiteral("支出データがありません"), QStringLiteral("No spending data"));
}

}  // namespace quillet
