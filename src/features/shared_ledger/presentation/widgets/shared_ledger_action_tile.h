#pragma once

#include <QColor>
#include <QFrame>
#include <QPushButton>

#include <optional>

class QVBoxLayout;

namespace quillet {

// One row of a group's action card: icon, label and chevron. The whole row
// is one button (announced with its label), so Tab, Space and Enter reach
// it as well as a click on its empty parts. A colour paints the icon and
// the label (the destructive row).
class SharedLedgerActionTile : public QPushButton {
    Q_OBJECT

public:
    SharedLedgerActionTile(const QString& icon, const QString& label, std::optional<QColor> colour, QWidget* parent);
};

// The rounded card on the surface colour that holds action tiles, with
// thin dividers between two tiles.
class SharedLedgerActionGroupCard : public QFrame {
public:
    explicit SharedLedgerActionGroupCard(QWidget* parent);
    void addTile(SharedLedgerActionTile* tile);

private:
    QVBoxLayout* _column;
    int _tiles = 0;
};

}  // namespace quillet
