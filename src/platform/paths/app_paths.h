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
    // True for a real folder (not a link) directly in `parent` and, where the
    // system has owners, this user's: the only kind of folder the app empties
    // or removes in a place that other programs write to as well.
    static bool isOwnFolderIn(const QString& folder, const QString& parent);
    // A name part that tells this user's folders from another user's in a
    // temporary folder they share: "_" and the user id, empty on Windows.
    static QString userSuffix();
    static constexpr QFileDevice::Permissions kOwnerOnlyFolder =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
};

}  // namespace quillet
