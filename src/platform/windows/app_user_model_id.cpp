#include "platform/windows/app_user_model_id.hpp"

#include <shobjidl.h>

#include "platform/windows/hresult.hpp"
#include "platform/windows/wide_text.hpp"

namespace velomarch::windows {

namespace {

// What this process set, for systems whose shell keeps no copy to give back (Wine's).
std::wstring& set_id() {
  static std::wstring id;
  return id;
}

}  // namespace

HRESULT set_app_user_model_id(std::string_view identifier) {
  std::wstring id = widen(identifier);
  const HRESULT hr = SetCurrentProcessExplicitAppUserModelID(id.c_str());
  if (!check_hr(hr, "SetCurrentProcessExplicitAppUserModelID")) set_id() = std::move(id);
  return hr;
}

std::wstring app_user_model_id() {
  PWSTR id = nullptr;
  std::wstring out;
  if (!check_hr(GetCurrentProcessExplicitAppUserModelID(&id), "GetCurrentProcessExplicitAppUserModelID") && id)
    out = id;
  CoTaskMemFree(id);
  return out.empty() ? set_id() : out;
}

}  // namespace velomarch::windows
