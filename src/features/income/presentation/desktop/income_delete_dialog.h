#pragma once

#include <qcoro/qcorotask.h>

class QWidget;

namespace quillet {

// Asks "Delete this income record?"; true when the user chose Delete.
QCoro::Task<bool> askDeleteIncome(QWidget* parent);

}  // namespace quillet
