#pragma once

#include <QAbstractButton>

#include <functional>
#include <optional>
#include <vector>

namespace quillet {

struct Category;

// One cell of a category grid: the category's glyph (no tile) and its name
// on one line, cut with an ellipsis. A selected cell is filled teal, the
// others with the palette's divider colour. The caller owns the selection:
// a click only calls onTap.
class CategorySelectButton : public QAbstractButton {
    Q_OBJECT

public:
    CategorySelectButton(const QString& label, std::optional<QString> iconName, bool isSelected,
                         std::function<void()> onTap, QWidget* parent = nullptr);

    static constexpr int kGlyphSize = 20;
    static constexpr int kCornerRadius = 12;

    bool isSelected() const { return _selected; }
    void setSelected(bool selected);
    const std::optional<QString>& iconName() const { return _iconName; }

    // The colours the cell is drawn in at this moment.
    QColor fillColour() const;
    QColor labelColour() const;
    // The label as drawn in the current width (elided when it does not fit).
    QString shownLabel() const;

    QSize sizeHint() const override;

protected:
    enum class Look { category, add };
    CategorySelectButton(Look look, const QString& label, std::optional<QString> iconName, std::function<void()> onTap,
                         QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasGlyph() const;
    QFont labelFont() const;
    qreal labelRoom() const;

    Look _look;
    std::optional<QString> _iconName;
    bool _selected = false;
    std::function<void()> _onTap;
};

// The last cell where adding a category is allowed: a light teal tint, a
// plus glyph and "추가" / "追加" / "Add" in teal.
class CategoryAddSelectButton : public CategorySelectButton {
    Q_OBJECT

public:
    explicit CategoryAddSelectButton(std::function<void()> onTap, QWidget* parent = nullptr);
};

// Cells for a list of categories, named "category_cell_" and the category's
// id, in the given order; the add cell ("category_add_cell") comes last
// when onAdd is given.
QList<QWidget*> categorySelectCells(const std::vector<Category>& categories, const QString& selectedId,
                                    const std::function<void(const Category&)>& onSelect,
                                    const std::function<void()>& onAdd = {});

}  // namespace quillet
