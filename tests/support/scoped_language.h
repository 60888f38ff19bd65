#pragma once

#include "l10n/app_language.h"

#include <utility>

namespace quillet::test {

// Sets the interface language for one test.
class ScopedLanguage {
public:
    explicit ScopedLanguage(AppLanguage language) : _before(currentLanguage()) { setCurrentLanguage(language); }
    ~ScopedLanguage() { setCurrentLanguage(_before); }

private:
    AppLanguage _before;
};

// The three interface languages, each with the code its screenshot files carry.
inline constexpr std::pair<AppLanguage, const char*> kScreenshotLanguages[] = {
    {AppLanguage::Korean, "ko"}, {AppLanguage::Japanese, "ja"}, {AppLanguage::English, "en"}};

}  // namespace quillet::test
