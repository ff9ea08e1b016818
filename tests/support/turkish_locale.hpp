#pragma once
// The C library's character classes under a Turkish single-byte locale, for as long as the object
// lives: there toupper('i') is 0xDD (capital I with dot) and tolower('I') is 0xFD (dotless i), so
// code that folds ASCII names through <cctype> misreads them. scripts/setup.sh generates the locale.
#include <clocale>
#include <string>

namespace velomarch::testing {

class TurkishLocale {
 public:
  static constexpr const char* kName = "tr_TR.ISO-8859-9";

  TurkishLocale() : previous_(std::setlocale(LC_CTYPE, nullptr)) {
    active_ = std::setlocale(LC_CTYPE, kName) != nullptr;
  }
  ~TurkishLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }
  TurkishLocale(const TurkishLocale&) = delete;
  TurkishLocale& operator=(const TurkishLocale&) = delete;

  bool active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

}  // namespace velomarch::testing
