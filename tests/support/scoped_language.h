#pragma once

#include "l10n/app_language.h"

namespace quillet::test {

// Sets the interface language for one test.
class ScopedLanguage {
public:
    explicit ScopedLanguage(AppLanguage language) : _before(currentLanguage()) { setCurrentLanguage(language); }
    ~ScopedLanguage() { setCurrentLanguage(_before); }

private:
    AppLanguage _before;
};

}  // namespace quillet::test
