#pragma once

#include <QWidget>

#include <optional>

class QPainter;

namespace quillet {

// A category's glyph in its colour, optionally on its tinted tile (the dark
// tile in the dark theme). Unknown names and old emoji resolve as the icon
// table says; what resolves to nothing draws the three-dot icon.
class CategoryIcon : public QWidget {
    Q_OBJECT

public:
    CategoryIcon(std::optional<QString> iconName, qreal size, bool showBackground = false,
                 std::optional<qreal> containerSize = std::nullopt, std::optional<qreal> borderRadius = std::nullopt,
                 QWidget* parent = nullptr);

    qreal tileSide() const;
    qreal tileRadius() const;
    const QString& resolvedIconName() const { return _resolved; }
    QSize sizeHint() const override;

    // Draws the glyph of the name centred in the rectangle, in the entry's
    // colour; cells that carry an icon among other content use it too.
    static void paintGlyph(QPainter& painter, const QRectF& area, const std::optional<QString>& iconName, qreal size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _resolved;
    qreal _size;
    bool _showBackground;
    std::optional<qreal> _containerSize;
    std::optional<qreal> _borderRadius;
};

// The glyph alone.
class CategoryIconSmall : public CategoryIcon {
    Q_OBJECT

public:
    CategoryIconSmall(std::optional<QString> iconName, qreal size, QWidget* parent = nullptr)
        : CategoryIcon(std::move(iconName), size, false, std::nullopt, std::nullopt, parent) {}
};

}  // namespace quillet
