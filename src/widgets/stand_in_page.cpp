#include "widgets/stand_in_page.h"

#include "app/navigator/desktop_navigator.h"
#include "features/expense/domain/parsed_expense_data.h"
#include "features/shared_ledger/domain/ledger_ref.h"
#include "theme/app_colors.h"
#include "theme/icon_font.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillet {

QString describeArgument(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<LedgerRef>()) {
        const auto ledger = value.value<LedgerRef>();
        return ledger.sharedGroupId ? QStringLiteral("LedgerRef(") + *ledger.sharedGroupId + QLatin1Char(')')
                                    : QStringLiteral("LedgerRef.personal");
    }
    if (value.metaType() == QMetaType::fromType<ParsedExpenseData>())
        return QStringLiteral("ParsedExpenseData(") + value.value<ParsedExpenseData>().store + QLatin1Char(')');
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QVariantMap) {
        QStringList parts;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) parts << it.key() + QLatin1Char('=') + describeArgument(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return value.toString();
}

StandInPage::StandInPage(const QString& className, const QVariantMap& arguments, QWidget* parent)
    : QWidget(parent), _className(className), _arguments(arguments) {
    setObjectName(className);
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 24);

    auto* back = new QPushButton(this);
    _back = back;
    back->hide();
    back->setObjectName(QStringLiteral("page_back"));
    back->setProperty("flat", true);
    back->setIcon(IconFont::icon(QStringLiteral("arrow_back"), AppColors::primary, 20));
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QPushButton::clicked, this, [this] {
        if (auto* navigator = DesktopNavigator::of(this)) navigator->maybePop();
    });
    layout->addWidget(back, 0, Qt::AlignLeft);
    layout->addStretch(1);

    auto* title = new QLabel(className, this);
    title->setObjectName(QStringLiteral("stand_in_class"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    layout->addWidget(title);

    QStringList lines;
    for (auto it = arguments.begin(); it != arguments.end(); ++it)
        lines << it.key() + QStringLiteral(": ") + describeArgument(it.value());
    auto* details = new QLabel(lines.join(QLatin1Char('\n')), this);
    details->setObjectName(QStringLiteral("stand_in_arguments"));
    details->setTextFormat(Qt::PlainText);  // arguments may come from a pasted link
    details->setAlignment(Qt::AlignCenter);
    details->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::of(this).textSecondary.name()));
    layout->addWidget(details);
    layout->addStretch(2);
}

}  // namespace quillet

namespace quillet {

void StandInPage::setBackVisible(bool visible) { _back->setVisible(visible); }

}  // namespace quillet
