#pragma once

#include <QString>

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quillet {

class ProviderContainer;

// Exports one separate ledger from the local mirror to an XLSX file the user
// picks, and tells the outcome on `screen`'s window while the screen is still
// open. The group's detail screen leaves deleted rows out; the archive's row
// of a deleted group includes them. Never throws: every failure becomes the
// red message. Defined with the screens (it opens dialogs).
QCoro::Task<void> exportSharedLedgerFlow(QWidget* screen, ProviderContainer& container, QString groupId,
                                         QString groupName, bool includeDeleted);

}  // namespace quillet
