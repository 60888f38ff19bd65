/*
 * Shows the current ledger as a pill-shaped button and opens a menu to switch to another or add
 * one. setLedgers stores the current ledger and the groups; the menu is built from these two
 * fields, there and again at each opening. A click on an entry passes its value to chooseValue,
 * which calls one of the two callbacks. The chip never changes its own selection: the owner has to
 * answer with setLedgers.
 */
#include "features/shared_ledger/presentation/widgets/ledger_dropdown_chip.h"

#include "features/shared_ledger/presentation/widgets/header_pill_decoration.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>

namespace quillet {

namespace {

// sizeHint and paintEvent both lay the chip out from these sizes, so a change to the layout in one
// must be made in the other.
constexpr int kChipIconSize = 16;
constexpr int kChipArrowSize = 20;
constexpr int kChipPaddingX = 12;
constexpr int kChipGap = 6;
constexpr int kChipHeight = 36;
constexpr int kChipLabelMaxWidth = 200;

// Measuring and painting must use this same font, or a label that should fit would be cut off.
QFont chipLabelFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The selected entry's colour goes through cssColour because the pill's fill is translucent and
// QColor::name() alone would drop the alpha.
QString menuStyle(const QWidget* widget) {
    const AppColors& colours = AppColors::of(widget);
    // Every entry is 48 high, the divider 16; the "icon" of an entry is its
    // check slot and its own icon side by side (see entryIcon).
    return QStringLiteral("QMenu{background:%1;border:1px solid %2;border-radius:8px;padding:4px 0;icon-size:42px;}"
                          "QMenu::item{min-height:48px;padding:0 16px 0 8px;color:%3;}"
                          "QMenu::item:selected{background:%4;}"
                          "QMenu::separator{height:1px;background:%2;margin:8px 0;}")
        .arg(colours.surface.name(), colours.divider.name(), colours.textPrimary.name(), cssColour(headerPillDecoration(widget).color));
}

// Menu entries show the check slot and the icon side by side, 42 wide.
class LedgerMenuStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // 42 is the 24-wide check slot plus the 18-wide icon of entryIcon; at the usual small size the
    // pair would be shrunk.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_SmallIconSize) return 42;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// A 24-wide slot with the check mark (or nothing), then the entry's 18-pixel
// icon. A checkable action would not do: with an icon, the style draws the
// icon sunken instead of a check mark.
QIcon entryIcon(const QString& icon, const QColor& colour, bool checked) {
    constexpr int kSlot = 24;
    constexpr int kIcon = 18;
    // Twice the logical size, for sharp glyphs on dense screens: 84 by 36 pixels at a ratio of 2
    // are drawn as 42 by 18.
    QPixmap pixmap((kSlot + kIcon) * 2, kIcon * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(IconFont::font(kIcon));
    // The check takes 18 of the slot's 24, leaving a gap of 6 before the icon. Without it the slot
    // stays transparent, so icons line up in all entries.
    if (checked) {
        painter.setPen(AppColors::primary);
        painter.drawText(QRect(0, 0, kIcon, kIcon), Qt::AlignCenter, IconFont::glyph(QStringLiteral("check")));
    }
    painter.setPen(colour);
    painter.drawText(QRect(kSlot, 0, kIcon, kIcon), Qt::AlignCenter, IconFont::glyph(icon));
    // Painting has to finish before the pixmap is copied into the icon.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

LedgerDropdownChip::LedgerDropdownChip(LedgerRef current, QList<SharedLedgerGroup> groups, Select onSelect,
                                       std::function<void()> onAddLedger, QWidget* parent)
    : QToolButton(parent), _onSelect(std::move(onSelect)), _onAddLedger(std::move(onAddLedger)) {
    setObjectName(QStringLiteral("ledger_dropdown_chip"));
    setToolTip(tr3(QStringLiteral("가계부 선택"), QStringLiteral("家計簿を選択"), QStringLiteral("Choose ledger")));
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ledger_dropdown_menu"));
    auto* menuStyle = new LedgerMenuStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // setStyle does not take ownership, so the menu is made the parent that deletes the style. The
    // Fusion style inside belongs to the proxy.
    menuStyle->setParent(menu);
    menu->setStyle(menuStyle);
    // Built when it opens, so it always lists the ledgers of the moment.
    connect(menu, &QMenu::aboutToShow, this, &LedgerDropdownChip::buildMenu);
    // Must come before setLedgers, whose buildMenu fetches the menu through menu().
    setMenu(menu);
    setLedgers(std::move(current), std::move(groups));
}

QString LedgerDropdownChip::personalLedgerName() {
    return tr3(QStringLiteral("기본 가계부"), QStringLiteral("基本の家計簿"), QStringLiteral("Main ledger"));
}

// No group id means the personal ledger. An id that matches no listed group gets the generic word,
// so the chip is not left blank.
QString LedgerDropdownChip::labelFor(const LedgerRef& current, const QList<SharedLedgerGroup>& groups) {
    if (!current.sharedGroupId) return personalLedgerName();
    for (const SharedLedgerGroup& group : groups)
        if (group.id == *current.sharedGroupId) return group.name;
    return tr3(QStringLiteral("별도"), QStringLiteral("サブ"), QStringLiteral("Separate"));
}

// Both fields are set first because buildMenu reads them. A new label can change the wanted width,
// hence updateGeometry besides the repaint.
void LedgerDropdownChip::setLedgers(LedgerRef current, QList<SharedLedgerGroup> groups) {
    _current = std::move(current);
    _groups = std::move(groups);
    setText(label());  // the accessible name; the label is painted
    buildMenu();
    updateGeometry();
    update();
}

// Also sets the style sheet anew, so a theme change shows at the next opening.
void LedgerDropdownChip::buildMenu() {
    QMenu* items = menu();
    items->setStyleSheet(menuStyle(this));
    // Entries may still be delivering the signal that re-rendered the chip.
    for (QAction* action : items->actions()) {
        // Taken out at once so that old and new entries never show together, while the object
        // itself lives until the event loop gets to it.
        items->removeAction(action);
        action->deleteLater();
    }
    const QColor iconColour = AppColors::of(this).textPrimary;
    // A group named "A & B" is handed over as "A && B", which the menu shows as "A & B".
    const auto addEntry = [&](const QString& key, const QString& icon, const QString& text, const QString& value, bool checked) {
        // A name from the backend is plain text: "&" is no mnemonic here.
        QAction* entry = items->addAction(entryIcon(icon, iconColour, checked), QString(text).replace(u'&', QStringLiteral("&&")));
        entry->setObjectName(key);
        entry->setData(value);
        entry->setProperty(kCheckedProperty, checked);
        // The value is captured by copy because the click comes long after buildMenu has returned.
        connect(entry, &QAction::triggered, this, [this, value] { chooseValue(value); });
    };
    addEntry(QStringLiteral("ledger_dropdown_item_personal"), QStringLiteral("person"), personalLedgerName(), kPersonalValue,
             !_current.sharedGroupId);
    // If the current id belongs to no listed group, no entry at all is checked.
    for (const SharedLedgerGroup& group : _groups)
        addEntry(QStringLiteral("ledger_dropdown_item_") + group.id, QStringLiteral("group"), group.name, group.id,
                 _current.sharedGroupId && *_current.sharedGroupId == group.id);
    if (_onAddLedger) {
        items->addSeparator();
        QAction* add = items->addAction(entryIcon(QStringLiteral("add"), iconColour, false),
                                        tr3(QStringLiteral("가계부 추가"), QStringLiteral("家計簿を追加"), QStringLiteral("Add ledger")));
        add->setObjectName(QStringLiteral("ledger_dropdown_item_add"));
        add->setData(kAddValue);
        connect(add, &QAction::triggered, this, [this] { chooseValue(kAddValue); });
    }
}

// The two fixed values are tested before anything else; whatever remains is taken as a group id.
void LedgerDropdownChip::chooseValue(const QString& value) {
    if (value == kAddValue) {
        if (_onAddLedger) _onAddLedger();
        return;
    }
    choose(value == kPersonalValue ? LedgerRef::personal() : LedgerRef::shared(value));
}

void LedgerDropdownChip::choose(const LedgerRef& ledger) {
    if (_onSelect) _onSelect(ledger);
}

// Everything but the label adds up to 62 (12 + 16 + 6 + 2 + 20 + 6), so a label of 80 gives 142,
// and one of 200 or more gives 262.
QSize LedgerDropdownChip::sizeHint() const {
    const QFontMetrics metrics(chipLabelFont(this));
    const int labelWidth = qMin(metrics.horizontalAdvance(label()), kChipLabelMaxWidth);
    return {kChipPaddingX + kChipIconSize + kChipGap + labelWidth + 2 + kChipArrowSize + kChipPaddingX / 2, kChipHeight};
}

// At this width of 94 the arrow starts at 68 and the label keeps 32 pixels, enough for a shortened
// name.
QSize LedgerDropdownChip::minimumSizeHint() const {
    return {kChipPaddingX + kChipIconSize + kChipGap + 40 + kChipArrowSize, kChipHeight};
}

// Draws the whole chip without calling QToolButton's own painting, so the button's text is not
// drawn a second time.
void LedgerDropdownChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the 1-wide outline falls on whole pixels and isn't clipped
    // at the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    headerPillDecoration(this).paint(painter, box);
    if (hasFocus() || isDown()) {
        painter.setPen(QPen(AppColors::primary, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 10, 10);
    }
    const int middle = height() / 2;
    int x = kChipPaddingX;
    painter.setFont(IconFont::font(kChipIconSize));
    painter.setPen(AppColors::primary);
    const bool isGroup = _current.sharedGroupId.has_value();  // an empty id too: the error chip
    painter.drawText(QRect(x, middle - kChipIconSize / 2, kChipIconSize, kChipIconSize), Qt::AlignCenter,
                     IconFont::glyph(isGroup ? QStringLiteral("group") : QStringLiteral("person")));
    x += kChipIconSize + kChipGap;
    // The arrow is placed from the right edge and the label gets what lies between. At a width of
    // 142 the arrow starts at 116 and the label at 34, leaving 116 - 2 - 34 = 80, just what
    // sizeHint reserved.
    const int arrowLeft = width() - kChipPaddingX / 2 - kChipArrowSize;
    const QFont labelFont = chipLabelFont(this);
    painter.setFont(labelFont);
    painter.setPen(AppColors::of(this).textPrimary);
    const QFontMetrics metrics(labelFont);
    // On a very narrow chip the difference turns negative, so it is held at 0.
    const QRect labelBox(x, 0, qMax(0, arrowLeft - 2 - x), height());
    painter.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(label(), Qt::ElideRight, labelBox.width()));
    painter.setFont(IconFont::font(kChipArrowSize));
    painter.setPen(AppColors::of(this).textSecondary);
    painter.drawText(QRect(arrowLeft, middle - kChipArrowSize / 2, kChipArrowSize, kChipArrowSize), Qt::AlignCenter,
                     IconFont::glyph(QStringLiteral("arrow_drop_down")));
}

}  // namespace quillet
