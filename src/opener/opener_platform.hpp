#pragma once
// What the opener asks of the operating system. The commands call it from the task runtime's
// worker threads, several requests at once; an implementation shares nothing between calls.
#include <memory>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "core/thread_affinity.hpp"

namespace velomarch::opener {

class OpenerPlatform {
 public:
  virtual ~OpenerPlatform() = default;

  // With the handler the system has for the target (a URL or a path); folders open in the file
  // manager. [any thread]
  VELOMARCH_ANY_THREAD virtual Status open_default(const std::string& target) = 0;
  // With the named program, the target as its argument. [any thread]
  VELOMARCH_ANY_THREAD virtual Status open_with(const std::string& program, const std::string& target) = 0;
  // Shows each path selected in its folder. Never called with an empty list. [any thread]
  VELOMARCH_ANY_THREAD virtual Status reveal(const std::vector<std::string>& paths) = 0;
};

// For hosts without a way to hand things to the system (the Linux development host): every request
// fails with "opening is not supported on this system", and nothing is launched.
std::shared_ptr<OpenerPlatform> unsupported_opener_platform();

}  // namespace velomarch::opener
