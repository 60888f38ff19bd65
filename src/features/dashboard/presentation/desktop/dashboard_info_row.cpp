/*
 * Builds a single line with a fixed label and a value that setValue replaces; the value label
 * itself holds the text, so value() reads back what is shown.
 */
#include "features/dashboard/presentation/desktop/dashboard_info_row.h"

#include "theme/app_colors.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillet {

DashboardInfoRow::DashboardInfoRow(const QString& label, const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    QLabel* name = plainLabel(label, objectName + QStringLiteral("_label"), this, 13);
    // The colour is resolved once, from the parent's theme at construction.
    name->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(AppColors::of(parent).textSecondary)));
    row->addWidget(name);
    // Takes the spare width, so the value stays at the right edge.
    row->addStretch(1);
    _value = plainLabel(QString(), objectName + QStringLiteral("_value"), this, 13, QFont::DemiBold);
    _value->setWordWrap(false);
    row->addWidget(_value);
}

void DashboardInfoRow::setValue(const QString& value) { _value->setText(value); }

QString DashboardInfoRow::value() const { return _value->text(); }

}  // namespace quillet
