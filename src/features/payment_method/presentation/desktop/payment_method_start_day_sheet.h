#pragma once

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class QListWidget;

namespace quillet {

// The list of the 31 possible cycle start days; a click closes it with the day.
class PaymentMethodStartDaySheet : public QDialog {
public:
    PaymentMethodStartDaySheet(int currentDay, QWidget* parent = nullptr);

    // The picked day, none when dismissed.
    static QCoro::Task<std::optional<int>> pick(QWidget* parent, int currentDay);
    std::optional<int> picked() const { return _picked; }
    QListWidget* list() const { return _list; }

private:
    QListWidget* _list;
    std::optional<int> _picked;
};

}  // namespace quillet
