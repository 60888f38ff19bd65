/*
 * Lays out the save and delete buttons and swaps the save button's plain text for a label while a
 * move target is set. The screen sets the save button's own text first and then calls render,
 * which blanks that text if the label is showing. The last shown target is remembered, so the
 * label is rebuilt only when the target changes.
 */
#include "features/expense/presentation/entry/entry_save_actions.h"

#include "features/expense/presentation/widgets/expense_save_button_label.h"
#include "l10n/app_language.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

EntrySaveActions::EntrySaveActions(QPushButton* saveButton, QWidget* parent) : QWidget(parent), _save(saveButton) {
    setObjectName(QStringLiteral("expense_entry_save_actions"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    _delete = new QPushButton(tr3(QStringLiteral("삭제"), QStringLiteral("削除"), QStringLiteral("Delete")), this);
    _delete->setObjectName(QStringLiteral("expense_entry_delete_button"));
    _delete->setMinimumHeight(52);
    _delete->setStyleSheet(QStringLiteral("QPushButton { color: #EF4444; background: transparent; border: 1px solid #EF4444; border-radius: 12px; "
                                          "font-size: 16px; font-weight: 600; }"
                                          "QPushButton:disabled { color: #FCA5A5; border-color: #FCA5A5; }"));
    // A hidden widget takes no room in the layout, so the save button fills the row until render
    // shows this one; together they share the width 1 to 2.
    _delete->hide();
    row->addWidget(_delete, 1);
    _save->setParent(this);
    row->addWidget(_save, 2);
    // Gives the button a layout of its own to hold the move label, so the button passed in must
    // not have one already.
    new QVBoxLayout(_save);
    _save->layout()->setContentsMargins(ExpenseSaveButtonLabel::verticalPadding(true));
}

void EntrySaveActions::render(bool showDelete, bool deleteEnabled, bool busy, const std::optional<QString>& moveTarget) {
    _delete->setVisible(showDelete);
    _delete->setEnabled(deleteEnabled);
    // A busy form drops the target, which removes the label and leaves the text the screen has
    // set.
    const std::optional<QString> target = busy ? std::nullopt : moveTarget;
    if (target != _shownTarget) {
        _shownTarget = target;
        if (_moveLabel) {
            // Deletion waits for the event loop, so the old label is hidden at once to keep it
            // from showing beside its replacement.
            _moveLabel->hide();
            _moveLabel->deleteLater();
        }
        _moveLabel = nullptr;
        if (target) {
            _moveLabel = new ExpenseSaveButtonLabel(tr3(QStringLiteral("저장"), QStringLiteral("保存"), QStringLiteral("Save")), target, 16,
                                                    QFont::DemiBold, _save);
            _moveLabel->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
            _save->layout()->addWidget(_moveLabel);
        }
    }
    // Done on each call, not only when the target changes, because the screen may have set the
    // text again and it would be drawn under the label.
    if (_shownTarget) _save->setText(QString());
}

}  // namespace quillet
