#pragma once

#include <QColor>
#include <QPushButton>

class QLabel;

namespace quillet {

// One action row of the data management page: an icon, a title over a
// subtitle and a chevron. A button, so that Tab, Space and Enter reach it;
// disabled it does nothing and is drawn faded.
class DataManagementTile : public QPushButton {
public:
    DataManagementTile(const QString& objectName, const QString& icon, const QString& title, const QString& subtitle,
                       QWidget* parent, std::optional<QColor> accent = std::nullopt);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QString _iconName;
    std::optional<QColor> _accent;
    bool _restyling = false;
    QLabel* _icon;
    QLabel* _title;
    QLabel* _subtitle;
    QLabel* _chevron;
};

}  // namespace quillet
