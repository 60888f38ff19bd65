#pragma once

#include <QString>

namespace quillet::updateTexts {

// The texts of the update prompts, in the interface language.
QString recommendedDefaultLine();
QString updateNow();
QString later();
QString desktopDialogTitle();
QString desktopDialogText();
QString currentVersionLabel();
QString latestVersionLabel();
QString downloadLatest();
QString forcedDefaultTitle();
QString forcedDefaultMessage();
QString exitApp();

}  // namespace quillet::updateTexts
