#pragma once

#include <QFileDevice>
#include <QString>

namespace quillet {

// The application's own folders. Everything the program stores (database,
// preferences, receipt images) lives below the application-support folder.
class AppPaths {
public:
    // The per-user application-support folder, created with its parents when
    // missing. Throws Error when the platform names no such folder or it
    // cannot be created.
    static QString applicationSupportFolder();

    // Points the application-support folder elsewhere (tests give each test
    // its own temporary folder); an empty text restores the platform folder.
    static void setApplicationSupportFolderOverride(const QString& folder);

    // Creates the folder (with its parents) when missing and makes the new
    // folder this user's alone (0700); an existing folder is left as it is.
    static bool makePrivateFolder(const QString& folder);
    static constexpr QFileDevice::Permissions kOwnerOnlyFolder =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
};

}  // namespace quillet
