/*
 * Shows the payment method choices as painted rows and reports the one clicked. The constructor
 * turns the options it gets from the resolver into model items, with one custom role for each
 * thing the delegate paints or a click needs. The delegate reads only those roles, and
 * activateRow() turns a row back into an optional id for the callback. The rows are built once, so
 * a different selection or resolver needs a new list.
 */
#include "features/payment_method/presentation/desktop/payment_method_option_list.h"

#include "features/payment_method/presentation/payment_method_options.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace quillet {

namespace {

// Numbered from past Qt::UserRole so that they cannot collide with Qt's own roles such as
// DisplayRole.
enum Role { IdRole = Qt::UserRole + 1, HasIdRole, IconRole, SuffixRole, SelectedRole };
// Shared by the delegate and the list's sizeHint(); the two must agree or a shrink-wrapped list
// would cut its rows.
constexpr int kRowHeight = 52;

class OptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), kRowHeight};
    }

    // Lays a row out from both ends: icon at the left, a column for the tick at the right, and the
    // name with its suffix between them. The painter serves other rows too, hence the save and
    // restore around the changes.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const AppColors& colours = AppColors::of(option.widget ? option.widget->window() : nullptr);
        const bool selected = index.data(SelectedRole).toBool();
        const QRect rect = option.rect;
        painter->save();
        if (option.state & QStyle::State_MouseOver) painter->fillRect(rect, colours.surfaceMuted);
        painter->setFont(IconFont::font(22));
        painter->setPen(selected ? AppColors::primary : colours.textHint);
        painter->drawText(QRect(rect.left() + 16, rect.top(), 28, rect.height()), Qt::AlignCenter,
                          IconFont::glyph(index.data(IconRole).toString()));
        // The column is reserved on unselected rows as well, so names are cut at the same place
        // whether or not the tick is drawn.
        const QRect check(rect.right() - 16 - 24, rect.top(), 24, rect.height());
        if (selected) {
            painter->setPen(AppColors::primary);
            painter->drawText(check, Qt::AlignCenter, IconFont::glyph(QStringLiteral("check")));
        }
        QFont font = option.font;
        font.setPixelSize(15);
        font.setWeight(selected ? QFont::Bold : QFont::Normal);
        const QString suffix = index.data(SuffixRole).toString();
        QFont small = option.font;
        small.setPixelSize(12);
        const QString suffixText = suffix.isEmpty() ? QString() : QStringLiteral("(") + suffix + QLatin1Char(')');
        // Includes the gap of 6 before the suffix; with no suffix nothing is reserved.
        const int suffixWidth = suffixText.isEmpty() ? 0 : QFontMetrics(small).horizontalAdvance(suffixText) + 6;
        const int left = rect.left() + 60;
        // The name gives way, not the suffix. In a row 360 wide starting at 0, the tick column
        // starts at 359 - 16 - 24 = 319, which leaves 319 - 8 - 60 = 251; a suffix 40 wide takes
        // 46 of that and the name is elided at 205.
        const int available = check.left() - 8 - left - suffixWidth;
        painter->setFont(font);
        painter->setPen(colours.textPrimary);
        const QString name =
            painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, available);
        painter->drawText(QRect(left, rect.top(), available, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        if (!suffixText.isEmpty()) {
            // Must be measured before the small font is set, as the metrics follow the painter's
            // current font. The elided text is measured, so the suffix follows what is really
            // drawn.
            const int nameWidth = painter->fontMetrics().horizontalAdvance(name);
            painter->setFont(small);
            painter->setPen(colours.textHint);
            painter->drawText(QRect(left + nameWidth + 6, rect.top(), suffixWidth, rect.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, suffixText);
        }
        painter->restore();
    }
};

}  // namespace

PaymentMethodOptionList::PaymentMethodOptionList(const PaymentMethodResolver& resolver,
                                                 const std::optional<QString>& selectedId,
                                                 std::function<void(const std::optional<QString>&)> onSelect,
                                                 bool shrinkWrap, QWidget* parent)
    : QListView(parent), _model(new QStandardItemModel(this)), _onSelect(std::move(onSelect)), _shrinkWrap(shrinkWrap) {
    setObjectName(QStringLiteral("payment_method_options"));
    for (const PaymentMethodOption& option : paymentMethodOptions(resolver, selectedId)) {
        auto* item = new QStandardItem(option.name);
        item->setEditable(false);
        item->setData(option.id.value_or(QString()), IdRole);
        // Tells "None" apart from a method, since IdRole holds an empty string when there is no
        // id.
        item->setData(option.id.has_value(), HasIdRole);
        item->setData(option.iconName, IconRole);
        item->setData(option.suffix.value_or(QString()), SuffixRole);
        item->setData(option.selected, SelectedRole);
        _model->appendRow(item);
    }
    setModel(_model);
    setItemDelegate(new OptionDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // The chosen row is marked through SelectedRole, so the view's own selection would only add a
    // second highlight.
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    if (shrinkWrap) setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { activateRow(index.row()); });
}

QSize PaymentMethodOptionList::sizeHint() const {
    if (!_shrinkWrap) return QListView::sizeHint();
    // Grows with the rows up to eight, then scrolls: 3 rows give 3 * 52 + 2 = 158, and 10 rows
    // give 8 * 52 + 2 = 418.
    return {320, std::min(_model->rowCount() * kRowHeight, 8 * kRowHeight) + 2};
}

void PaymentMethodOptionList::activateRow(int row) {
    // Rows outside the model and a list without a callback are ignored.
    if (row < 0 || row >= _model->rowCount() || !_onSelect) return;
    const QStandardItem* item = _model->item(row);
    _onSelect(item->data(HasIdRole).toBool() ? std::optional<QString>(item->data(IdRole).toString()) : std::nullopt);
}

}  // namespace quillet
