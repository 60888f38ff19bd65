#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace quillet {

// One chip of the group selector: a book icon and the group's name, at most
// 140 wide, fully rounded. The selected chip is filled teal with white bold
// text; a change of selection fades over 160 ms. The add chip shows a plus
// and its text in the muted colour, never filled.
class SharedLedgerGroupChip : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { group, add };

    SharedLedgerGroupChip(Kind kind, QString label, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind _kind;
    bool _selected = false;
    qreal _fill = 0;  // 0 plain, 1 selected
    QVariantAnimation* _fade;
};

}  // namespace quillet
