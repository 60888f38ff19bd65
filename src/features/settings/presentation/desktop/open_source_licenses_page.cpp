/*
 * Builds a static page of the linked libraries and their licences under the application's icon,
 * name and version. The constructor does all the work: it sets up the titled column, adds the
 * heading widgets, then makes one framed row for each entry of linkedLibraries. That table is the
 * single source of the rows, so a new dependency needs an entry there and no change to the layout
 * code.
 */
#include "features/settings/presentation/desktop/open_source_licenses_page.h"

#include "l10n/app_language.h"
#include "theme/app_colors.h"
#include "widgets/app_icon_view.h"
#include "widgets/box_decoration.h"
#include "widgets/plain_label.h"
#include "widgets/titled_page_column.h"

#include <QFrame>
#include <QVBoxLayout>

namespace quillet {

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid for callers. Its order is the order of the rows on the page.
const std::vector<LinkedLibrary>& OpenSourceLicensesPage::linkedLibraries() {
    // Keep in step with the find_package / pkg_check_modules lines of the
    // top CMakeLists.txt (a test compares them).
    static const std::vector<LinkedLibrary> libraries{
        {QStringLiteral("Qt6"), QStringLiteral("Qt 6"), QStringLiteral("GNU LGPL v3")},
        {QStringLiteral("QCoro6"), QStringLiteral("QCoro"), QStringLiteral("MIT License")},
        {QStringLiteral("nlohmann_json"), QStringLiteral("JSON for Modern C++ (nlohmann/json)"), QStringLiteral("MIT License")},
        {QStringLiteral("SQLite3"), QStringLiteral("SQLite"), QStringLiteral("Public domain")},
        {QStringLiteral("Qt6Keychain"), QStringLiteral("QtKeychain"), QStringLiteral("BSD 3-Clause License")},
        {QStringLiteral("xlsxwriter"), QStringLiteral("libxlsxwriter"), QStringLiteral("BSD 2-Clause License")},
        {QStringLiteral("minizip"), QStringLiteral("Minizip (zlib)"), QStringLiteral("zlib License")},
        {QStringLiteral("libqrencode"), QStringLiteral("libqrencode"), QStringLiteral("GNU LGPL v2.1")},
        {QStringLiteral("tesseract"), QStringLiteral("Tesseract OCR (with Leptonica)"),
         QStringLiteral("Apache License 2.0 (Leptonica: BSD 2-Clause License)")},
    };
    return libraries;
}

OpenSourceLicensesPage::OpenSourceLicensesPage(const QString& version, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OpenSourceLicensesPage"));
    // tr3 takes the Korean, Japanese and English titles in that order.
    const TitledPageColumn frame = TitledPageColumn::build(
        this, tr3(QStringLiteral("오픈소스 라이선스"), QStringLiteral("オープンソースライセンス"), QStringLiteral("Open Source Licenses")),
        QStringLiteral("licenses_column"));
    frame.column->addWidget(new AppIconView(64, this), 0, Qt::AlignHCenter);
    QLabel* name = plainLabel(QStringLiteral("Quillet"), QStringLiteral("licenses_app_name"), this, 18, QFont::Bold);
    name->setAlignment(Qt::AlignCenter);
    frame.column->addWidget(name);
    QLabel* versionLabel = plainLabel(version, QStringLiteral("licenses_app_version"), this, 13);
    versionLabel->setAlignment(Qt::AlignCenter);
    frame.column->addWidget(versionLabel);
    const AppColors& colours = AppColors::of(this);
    for (const LinkedLibrary& library : linkedLibraries()) {
        auto* row = new QFrame(this);
        row->setObjectName(QStringLiteral("license_row"));
        // Carries the build name on the row, since all rows share one object name and the visible
        // text may differ from it: the row that reads "Qt 6" has the property "Qt6".
        row->setProperty("library", library.buildName);
        // Selecting by id limits the box to the row's frame, so the labels inside do not get a
        // border of their own.
        row->setStyleSheet(QStringLiteral("#license_row { %1 }").arg(BoxDecoration{colours.surface, 10, colours.border}.styleSheet()));
        auto* texts = new QVBoxLayout(row);
        texts->setContentsMargins(14, 10, 14, 10);
        texts->setSpacing(2);
        texts->addWidget(plainLabel(library.displayName, QStringLiteral("license_library"), row, 14, QFont::DemiBold));
        QLabel* licence = plainLabel(library.licence, QStringLiteral("license_name"), row, 12);
        licence->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(colours.textSecondary)));
        texts->addWidget(licence);
        frame.column->addWidget(row);
    }
    // The stretch takes up the spare height below the last row; otherwise it would be spread among
    // the rows on a tall window.
    frame.column->addStretch(1);
}

}  // namespace quillet
