#pragma once

#include <QWidget>

class QLabel;

namespace quillet {

// A muted label at the left and a semi-bold value at the right, both 13.
class DashboardInfoRow : public QWidget {
public:
    DashboardInfoRow(const QString& label, const QString& objectName, QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const;

private:
    QLabel* _value;
};

}  // namespace quillet
