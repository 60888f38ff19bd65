#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quillet {

// A new copy, in the receipts folder, of the receipt or photo memo a moved
// expense names, so that the target keeps it after the source's removal
// deletes the original. Its bare file name; none when the file is not on
// this device. Only a file of the receipts folder is read: a stored value
// that names any other path counts as not here. Throws when copying fails
// (a file over 10 MiB, say).
QCoro::Task<std::optional<QString>> copyLedgerMoveImage(std::optional<QString> storedName);

// Removes a copy made for a move that did not happen. Never throws.
void discardLedgerMoveImage(const QString& copyName);

}  // namespace quillet
