#pragma once

class QPushButton;
class QString;
class QWidget;

namespace quillet {

// The outlined "Retry" with a refresh icon under a separate-ledger load failure.
QPushButton* sharedLedgerRetryButton(const QString& objectName, QWidget* parent);

}  // namespace quillet
