// Switches the C library's locale for a scope, as Qt's start-up does for the whole program
// (setlocale from the desktop's settings), and puts the previous one back.
#pragma once

#include <clocale>
#include <string>

namespace testing_support {

class ScopedCLocale {
 public:
  // `name` such as "fr_FR.UTF-8"; Active() is false when the machine lacks it.
  explicit ScopedCLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    active_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedCLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

  bool Active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

// The locales the numbers are tried under: the users' French one, German (comma decimal and
// dot thousands) and C.
inline constexpr const char* kTriedLocales[] = {"fr_FR.UTF-8", "de_DE.UTF-8", "C"};

}  // namespace testing_support
