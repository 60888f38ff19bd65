#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace quillet {

// A library the application is built with and the licence it comes under.
struct LinkedLibrary {
    QString buildName;  // the package name the build looks it up by
    QString displayName;
    QString licence;
};

// The open-source licences of the libraries the build links, headed by the
// application's icon, name and version. Qt has no ready page of this kind.
class OpenSourceLicensesPage : public QWidget {
public:
    OpenSourceLicensesPage(const QString& version, QWidget* parent = nullptr);

    static const std::vector<LinkedLibrary>& linkedLibraries();
};

}  // namespace quillet
