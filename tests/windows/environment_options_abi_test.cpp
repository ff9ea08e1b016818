// The options object as the runtime calls it. The caller below is declared on its own, as plain
// vtables written from Microsoft's reference (each successor: IUnknown's three slots, then its
// getter and setter), not from our interface declarations, so a layout we got wrong shows up as a
// wrong value or a trampled guard. Every getter writes into a slot followed by a guard that must
// survive, and reads back the documented default.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/windows/webview2/environment_options.hpp"

namespace velomarch::webview2 {
namespace {

// --- Caller-side declarations, from the published interfaces -----------------------------------

template <class Vtable>
struct Published {
  const Vtable* vtable;
};

#define PUBLISHED_IUNKNOWN(Self)                                         \
  HRESULT(STDMETHODCALLTYPE* QueryInterface)(Self*, const IID&, void**); \
  ULONG(STDMETHODCALLTYPE* AddRef)(Self*);                               \
  ULONG(STDMETHODCALLTYPE* Release)(Self*)

// A getter/setter pair over one BOOL property, the whole body of successors 2, 3, 5 and 6.
struct BoolPropertyVtable;
using BoolProperty = Published<BoolPropertyVtable>;
struct BoolPropertyVtable {
  PUBLISHED_IUNKNOWN(BoolProperty);
  HRESULT(STDMETHODCALLTYPE* get)(BoolProperty*, BOOL*);
  HRESULT(STDMETHODCALLTYPE* put)(BoolProperty*, BOOL);
};

struct SchemeRegistrationsVtable;  // ICoreWebView2EnvironmentOptions4
using SchemeRegistrations = Published<SchemeRegistrationsVtable>;
struct SchemeRegistrationsVtable {
  PUBLISHED_IUNKNOWN(SchemeRegistrations);
  HRESULT(STDMETHODCALLTYPE* GetCustomSchemeRegistrations)(SchemeRegistrations*, UINT32*, void***);
  HRESULT(STDMETHODCALLTYPE* SetCustomSchemeRegistrations)(SchemeRegistrations*, UINT32, void**);
};

struct OptionsVtable;  // ICoreWebView2EnvironmentOptions
using Options = Published<OptionsVtable>;
struct OptionsVtable {
  PUBLISHED_IUNKNOWN(Options);
  HRESULT(STDMETHODCALLTYPE* get_AdditionalBrowserArguments)(Options*, LPWSTR*);
  HRESULT(STDMETHODCALLTYPE* put_AdditionalBrowserArguments)(Options*, LPCWSTR);
  HRESULT(STDMETHODCALLTYPE* get_Language)(Options*, LPWSTR*);
  HRESULT(STDMETHODCALLTYPE* put_Language)(Options*, LPCWSTR);
  HRESULT(STDMETHODCALLTYPE* get_TargetCompatibleBrowserVersion)(Options*, LPWSTR*);
  HRESULT(STDMETHODCALLTYPE* put_TargetCompatibleBrowserVersion)(Options*, LPCWSTR);
  HRESULT(STDMETHODCALLTYPE* get_AllowSingleSignOnUsingOSPrimaryAccount)(Options*, BOOL*);
  HRESULT(STDMETHODCALLTYPE* put_AllowSingleSignOnUsingOSPrimaryAccount)(Options*, BOOL);
};

// The interface ids as the reference pages give them.
constexpr IID kOptions = {0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
constexpr IID kOptions2 = {0xff85c98a, 0x1ba7, 0x4a6b, {0x90, 0xc8, 0x2b, 0x75, 0x2c, 0x89, 0xe9, 0xe2}};
constexpr IID kOptions3 = {0x4a5c436e, 0xa9e3, 0x4a2e, {0x89, 0xc3, 0x91, 0x0d, 0x35, 0x13, 0xf5, 0xcc}};
constexpr IID kOptions4 = {0xac52d13f, 0x0d38, 0x475a, {0x9d, 0xca, 0x87, 0x65, 0x80, 0xd6, 0x79, 0x3e}};
constexpr IID kOptions5 = {0x0ae35d64, 0xc47f, 0x4464, {0x81, 0x4e, 0x25, 0x9c, 0x34, 0x5d, 0x15, 0x01}};
constexpr IID kOptions6 = {0x57d29cc3, 0xc84f, 0x42a0, {0xb0, 0xe2, 0xef, 0xfb, 0xd5, 0xe1, 0x79, 0xde}};

constexpr std::uint32_t kGuard = 0xA5A5A5A5u;

// An out-parameter with a guard right after it.
template <class T>
struct Guarded {
  T value;
  std::uint32_t guard = kGuard;
  std::uint32_t guard2 = kGuard;
};

template <class P>
P* query(IUnknown* object, const IID& iid) {
  void* out = nullptr;
  if (FAILED(object->QueryInterface(iid, &out))) return nullptr;
  return static_cast<P*>(out);
}

// --- Tests ------------------------------------------------------------------------------------

struct BoolCase {
  const char* name;
  IID iid;
  BOOL documented_default;
};

class SuccessorThroughItsPublishedLayout : public ::testing::TestWithParam<BoolCase> {};

TEST_P(SuccessorThroughItsPublishedLayout, ReadsTheDefaultAndTramplesNothing) {
  auto options = make_environment_options(environment_option_values(main_window_record(), L"en-US"));
  BoolProperty* property = query<BoolProperty>(options.get(), GetParam().iid);
  ASSERT_NE(property, nullptr);

  Guarded<BOOL> out{static_cast<BOOL>(0x5C5C5C5C)};
  EXPECT_EQ(property->vtable->get(property, &out.value), S_OK);
  EXPECT_EQ(out.value, GetParam().documented_default);
  EXPECT_EQ(out.guard, kGuard);
  EXPECT_EQ(out.guard2, kGuard);

  // What is put is read back through the same interface.
  EXPECT_EQ(property->vtable->put(property, !GetParam().documented_default), S_OK);
  Guarded<BOOL> again{static_cast<BOOL>(0x5C5C5C5C)};
  EXPECT_EQ(property->vtable->get(property, &again.value), S_OK);
  EXPECT_EQ(again.value, !GetParam().documented_default);
  EXPECT_EQ(again.guard, kGuard);

  // IUnknown through the successor is the object's one identity.
  IUnknown* identity = nullptr;
  EXPECT_EQ(property->vtable->QueryInterface(property, IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  IUnknown* expected = nullptr;
  options->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&expected));
  EXPECT_EQ(identity, expected);
  identity->Release();
  expected->Release();
  property->vtable->Release(property);
}

INSTANTIATE_TEST_SUITE_P(EnvironmentOptions, SuccessorThroughItsPublishedLayout,
                         ::testing::Values(BoolCase{"ExclusiveUserDataFolderAccess", kOptions2, FALSE},
                                           BoolCase{"IsCustomCrashReportingEnabled", kOptions3, FALSE},
                                           BoolCase{"EnableTrackingPrevention", kOptions5, TRUE},
                                           BoolCase{"AreBrowserExtensionsEnabled", kOptions6, FALSE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnvironmentOptionsPublishedLayout, CustomSchemeRegistrationsAreNoneAndWriteTheArray) {
  auto options = make_environment_options(environment_option_values(main_window_record(), L"en-US"));
  auto* schemes = query<SchemeRegistrations>(options.get(), kOptions4);
  ASSERT_NE(schemes, nullptr);
  Guarded<UINT32> count{0x5C5C5C5C};
  Guarded<void**> array{reinterpret_cast<void**>(std::uintptr_t{0x5C5C5C5C})};
  EXPECT_EQ(schemes->vtable->GetCustomSchemeRegistrations(schemes, &count.value, &array.value), S_OK);
  EXPECT_EQ(count.value, 0u);
  EXPECT_EQ(array.value, nullptr);
  EXPECT_EQ(count.guard, kGuard);
  EXPECT_EQ(array.guard, kGuard);
  EXPECT_EQ(array.guard2, kGuard);
  schemes->vtable->Release(schemes);
}

std::wstring take(LPWSTR text) {
  std::wstring out = text ? text : L"<null>";
  CoTaskMemFree(text);
  return out;
}

TEST(EnvironmentOptionsPublishedLayout, TheFirstInterfaceCarriesThisBuildsValues) {
  auto options = make_environment_options(environment_option_values(main_window_record(), L"de-DE"));
  auto* first = query<Options>(options.get(), kOptions);
  ASSERT_NE(first, nullptr);
  Guarded<LPWSTR> text{nullptr};
  EXPECT_EQ(first->vtable->get_Language(first, &text.value), S_OK);
  EXPECT_EQ(take(text.value), L"de-DE");
  EXPECT_EQ(first->vtable->get_TargetCompatibleBrowserVersion(first, &text.value), S_OK);
  EXPECT_EQ(take(text.value), L"143.0.3650.58");
  EXPECT_EQ(text.guard, kGuard);
  EXPECT_EQ(text.guard2, kGuard);
  Guarded<BOOL> sso{TRUE};
  EXPECT_EQ(first->vtable->get_AllowSingleSignOnUsingOSPrimaryAccount(first, &sso.value), S_OK);
  EXPECT_EQ(sso.value, FALSE);
  EXPECT_EQ(sso.guard, kGuard);
  first->vtable->Release(first);
}

TEST(EnvironmentOptionsPublishedLayout, EachSuccessorIsReachedFromEveryOther) {
  auto options = make_environment_options({});
  for (const IID& from : {kOptions, kOptions2, kOptions3, kOptions4, kOptions5, kOptions6}) {
    auto* start = query<BoolProperty>(options.get(), from);
    ASSERT_NE(start, nullptr);
    for (const IID& to : {kOptions, kOptions2, kOptions3, kOptions4, kOptions5, kOptions6}) {
      void* got = nullptr;
      EXPECT_EQ(start->vtable->QueryInterface(start, to, &got), S_OK);
      void* direct = nullptr;
      options->QueryInterface(to, &direct);
      EXPECT_EQ(got, direct);
      static_cast<IUnknown*>(got)->Release();
      static_cast<IUnknown*>(direct)->Release();
    }
    start->vtable->Release(start);
  }
}

}  // namespace
}  // namespace velomarch::webview2
