#pragma once

#include "features/batch/domain/duplicate_check_result.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace quillet {

// "Possible duplicate expense": the earlier expense's reason and the choice
// to save anyway. True only for "Save anyway"; "Cancel", Escape and the
// window's close button give false.
class ExpenseDuplicateWarningDialog {
public:
    static QCoro::Task<bool> ask(QWidget* context, DuplicateCheckResult result);
};

}  // namespace quillet
