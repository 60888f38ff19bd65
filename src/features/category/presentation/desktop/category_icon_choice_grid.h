#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

namespace quillet {

// The 25 icons a category can take, five to a row, each with its Korean
// caption (the same in every language). The chosen cell is marked.
class CategoryIconChoiceGrid : public QWidget {
public:
    struct Choice {
        const char* icon;
        const char* caption;  // UTF-8
    };
    static const std::array<Choice, 25>& choices();

    explicit CategoryIconChoiceGrid(const QString& selected, QWidget* parent = nullptr);

    std::function<void(const QString& icon, const QString& caption)> onChoose;
    void setSelected(const QString& icon);
    const QString& selected() const { return _selected; }
    // The cell of the choice at `position`, for tests.
    QRect cellRect(int position) const;
    // Chooses as a click on the cell would.
    void choose(int position);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString _selected;
};

}  // namespace quillet
