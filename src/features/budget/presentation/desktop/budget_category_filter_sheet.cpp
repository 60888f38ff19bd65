/*
 * Shows a checklist of categories and hands back the chosen ids when it is confirmed. The
 * selection object holds the truth and the widgets only mirror it: a click on a box or on the
 * toggle button changes the selection first and then calls render, which updates the count, the
 * boxes, the name weights and the buttons. Confirming copies the selection's outcome into the
 * result before accepting, while cancelling leaves the result empty.
 */
#include "features/budget/presentation/desktop/budget_category_filter_sheet.h"

#include "features/budget/presentation/basic_budget_settings_texts.h"
#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/category_icon.h"
#include "widgets/plain_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillet {

// The categories are moved into the selection before the body runs, so the parameter must not be
// read below; the rows are built from the selection's own list.
BudgetCategoryFilterSheet::BudgetCategoryFilterSheet(QList<Category> categories, const std::optional<QSet<QString>>& initial,
                                                     QWidget* parent)
    : SheetFrame(QStringLiteral("budget_category_filter_sheet"), parent, 440), _selection(std::move(categories), initial) {
    body()->addWidget(sheetTitle(tr3(QStringLiteral("예산에 포함할 카테고리"), QStringLiteral("予算に含めるカテゴリ"),
                                     QStringLiteral("Categories to include in budget")),
                                 QStringLiteral("budget_category_filter_title"), this));
    body()->addWidget(mutedLabel(tr3(QStringLiteral("선택한 카테고리의 지출만 이 예산에서 차감돼요"),
                                     QStringLiteral("選択したカテゴリの支出だけがこの予算から引かれます"),
                                     QStringLiteral("Only spending in selected categories counts toward this budget")),
                                 QStringLiteral("budget_category_filter_note"), this));
    auto* toggleRow = new QHBoxLayout;
    _count = plainLabel(QString(), QStringLiteral("budget_category_filter_count"), this, 14, QFont::DemiBold);
    _count->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    toggleRow->addWidget(_count, 1);
    _toggleAll = new QPushButton(this);
    _toggleAll->setObjectName(QStringLiteral("budget_category_filter_toggle_all"));
    _toggleAll->setProperty("flat", true);
    _toggleAll->setAutoDefault(false);
    // The button has one handler for both directions: the selection decides whether to check or
    // clear, and render then picks the matching caption.
    connect(_toggleAll, &QPushButton::clicked, this, [this] {
        _selection.toggleAll();
        render();
    });
    toggleRow->addWidget(_toggleAll);
    body()->addLayout(toggleRow);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    for (const Category& category : _selection.categories()) {
        auto* row = new QWidget(list);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(4, 6, 4, 6);
        line->addWidget(new CategoryIconSmall(category.emoji, 20, row));
        QLabel* name = plainLabel(category.name, QStringLiteral("budget_category_filter_name_") + category.id, row, 14);
        line->addWidget(name, 1);
        auto* box = new QCheckBox(row);
        box->setObjectName(QStringLiteral("budget_category_filter_check_") + category.id);
        line->addWidget(box);
        rows->addWidget(row);
        // Boxes and names are stored under the same category id, which is how render pairs them.
        // Ids must be unique, because a second insert under the same id would replace the first
        // and leave that row out of later updates.
        _boxes.insert(category.id, box);
        _names.insert(category.id, name);
        const QString id = category.id;
        // Listens to clicked, not toggled, because clicked is not emitted by setChecked. Render
        // can therefore set the boxes without running this handler again.
        connect(box, &QCheckBox::clicked, this, [this, id](bool checked) {
            _selection.setChecked(id, checked);
            render();
        });
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    body()->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    _cancel = new QPushButton(tr3(QStringLiteral("취소"), QStringLiteral("キャンセル"), QStringLiteral("Cancel")), this);
    _cancel->setObjectName(QStringLiteral("budget_category_filter_cancel"));
    _cancel->setProperty("outlined", true);
    _cancel->setAutoDefault(false);
    // Rejecting never touches the result, so a caller can tell a cancelled sheet from one
    // confirmed with an empty set.
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    _confirm = new QPushButton(tr3(QStringLiteral("확인"), QStringLiteral("確認"), QStringLiteral("OK")), this);
    _confirm->setObjectName(QStringLiteral("budget_category_filter_confirm"));
    _confirm->setAutoDefault(false);
    connect(_confirm, &QPushButton::clicked, this, [this] {
        // Repeats the condition that enables the button, so an outcome the selection does not
        // allow cannot be stored even if the click arrives some other way.
        if (!_selection.canConfirm()) return;
        // Must be set before accept, which finishes the dialog and lets a waiting caller read the
        // result.
        _result = _selection.confirmed();
        accept();
    });
    footer->addWidget(_cancel, 1);
    footer->addWidget(_confirm, 1);
    body()->addLayout(footer);
    // Most of the window it opens over.
    const int available = parent && parent->window() ? parent->window()->height() : 800;
    // Three quarters of the window height, held between 420 and 680: a window 800 high gives 600,
    // one of 1000 gives 750 and is cut to 680, and one of 500 gives 375 and is raised to 420.
    resize(width(), std::min(680, std::max(420, available * 75 / 100)));
    // Brings the count, the captions and the boxes in line with the initial selection; until this
    // call the toggle button has no caption and the boxes are unchecked.
    render();
}

// Copies the selection into the widgets and never the other way round, so it can be called after
// any change and repeating it does no harm. It visits each box, because toggling all can change
// many rows at once.
void BudgetCategoryFilterSheet::render() {
    _count->setText(basic_budget_texts::countText(int(_selection.selected().size())));
    _toggleAll->setText(_selection.allSelected() ? tr3(QStringLiteral("전체 해제"), QStringLiteral("全解除"), QStringLiteral("Deselect all"))
                                                 : tr3(QStringLiteral("전체 선택"), QStringLiteral("全選択"), QStringLiteral("Select all")));
    for (auto it = _boxes.cbegin(); it != _boxes.cend(); ++it) {
        const bool checked = _selection.isSelected(it.key());
        it.value()->setChecked(checked);
        // Not null for any key of the box table, since the constructor fills both tables in the
        // same step.
        QLabel* name = _names.value(it.key());
        // The font is copied, changed and set again, so only the weight differs and the size given
        // by the constructor is kept.
        QFont font = name->font();
        font.setWeight(checked ? QFont::DemiBold : QFont::Medium);
        name->setFont(font);
    }
    _confirm->setEnabled(_selection.canConfirm());
}

QCoro::Task<std::optional<QSet<QString>>> BudgetCategoryFilterSheet::show(QWidget* parent, QList<Category> categories,
                                                                          std::optional<QSet<QString>> initial) {
    return openForResult(new BudgetCategoryFilterSheet(std::move(categories), initial, parent));
}

}  // namespace quillet
