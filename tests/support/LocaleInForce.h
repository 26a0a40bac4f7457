#pragma once
// Puts a locale in force for C and C++ formatting alike for the life of the object, and the C
// locale back afterwards. Ok() is false when the machine lacks the locale (tools/install-deps.sh
// generates the German one the tests use).

#include <clocale>
#include <locale>
#include <stdexcept>

namespace testsupport {

class LocaleInForce
{
public:
    explicit LocaleInForce(const char* name)
    {
        if (std::setlocale(LC_ALL, name) == nullptr)
            return;
        try {
            std::locale::global(std::locale(name));
            ok_ = true;
        } catch (const std::runtime_error&) {
            std::setlocale(LC_ALL, "C");
        }
    }
    ~LocaleInForce()
    {
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    }
    LocaleInForce(const LocaleInForce&) = delete;
    LocaleInForce& operator=(const LocaleInForce&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
};

} // namespace testsupport
