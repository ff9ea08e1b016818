#pragma once
// The one way HRESULTs are checked: a failure becomes a value carrying readable text.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace velomarch::windows {

struct HresultError {
  HRESULT code = S_OK;
  std::string text;  // "<call> failed: 0x80070002 <system message>"
};

// Nothing when `hr` succeeded. Every COM call that can fail is read through this, also where only
// success matters (`if (!check_hr(...))`): the text is made only for a failure.
std::optional<HresultError> check_hr(HRESULT hr, std::string_view call);

// "0x80070002 The system cannot find the file specified." (the message when Windows has one).
std::string describe_hresult(HRESULT hr);

}  // namespace velomarch::windows
