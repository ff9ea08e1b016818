// The COM helpers: reference counting of ComPtr, handlers made from lambdas, HRESULT checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "case_name.hpp"
#include "platform/windows/hresult.hpp"
#include "platform/windows/webview2/webview2.hpp"

namespace velomarch::webview2 {
namespace {

TEST(ComHandler, CallsTheLambdaAndReleasesItWithTheLastReference) {
  auto witness = std::make_shared<int>(0);
  HRESULT seen = S_OK;
  ICoreWebView2Environment* seen_environment = reinterpret_cast<ICoreWebView2Environment*>(1);
  {
    auto handler = make_handler<EnvironmentCreatedHandler>(
        [witness, &seen, &seen_environment](HRESULT hr, ICoreWebView2Environment* environment) {
          seen = hr;
          seen_environment = environment;
          return S_OK;
        });
    EXPECT_EQ(witness.use_count(), 2);
    ComPtr<EnvironmentCreatedHandler> copy = handler;  // a second holder, as the runtime would be
    EXPECT_EQ(handler->Invoke(E_ACCESSDENIED, nullptr), S_OK);
    EXPECT_EQ(seen, E_ACCESSDENIED);
    EXPECT_EQ(seen_environment, nullptr);
    handler = nullptr;
    EXPECT_EQ(witness.use_count(), 2) << "released while still held";
  }
  EXPECT_EQ(witness.use_count(), 1);
}

TEST(ComHandler, AnswersOnlyToItsOwnInterface) {
  auto handler = make_handler<ScriptExecutedHandler>([](HRESULT, LPCWSTR) { return S_OK; });
  EXPECT_TRUE(handler.query<ICoreWebView2ExecuteScriptCompletedHandler>());
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(handler->QueryInterface(IID_IUnknown, unknown.put_void()), S_OK);
  EXPECT_FALSE(handler.query<ScriptAddedHandler>());
  EXPECT_FALSE(handler.query<ICoreWebView2Environment>());
  EXPECT_EQ(handler->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(ComHandler, AnExceptionStaysOnOurSideOfTheCall) {
  auto handler = make_handler<ScriptAddedHandler>([](HRESULT, LPCWSTR) -> HRESULT { throw std::runtime_error("x"); });
  EXPECT_EQ(handler->Invoke(S_OK, L"id"), E_UNEXPECTED);
}

TEST(ComPtr, AdoptRetainAndDetachBalanceReferences) {
  auto handler = make_handler<ScriptAddedHandler>([](HRESULT, LPCWSTR) { return S_OK; });
  ScriptAddedHandler* raw = handler.get();
  raw->AddRef();
  EXPECT_EQ(raw->Release(), 1u);
  {
    auto retained = ComPtr<ScriptAddedHandler>::retain(raw);
    raw->AddRef();
    EXPECT_EQ(raw->Release(), 2u);
  }
  ScriptAddedHandler* detached = handler.detach();
  EXPECT_FALSE(handler);
  auto adopted = ComPtr<ScriptAddedHandler>::adopt(detached);
  detached->AddRef();
  EXPECT_EQ(detached->Release(), 1u);
}

struct HresultCase {
  HRESULT hr;
  bool fails;
  const char* text_start;
};

class CheckHr : public ::testing::TestWithParam<HresultCase> {};

TEST_P(CheckHr, FailuresCarryTheCallAndTheCode) {
  const auto& c = GetParam();
  const auto failure = windows::check_hr(c.hr, "CreateCoreWebView2Controller");
  ASSERT_EQ(failure.has_value(), c.fails);
  if (!failure) return;
  EXPECT_EQ(failure->code, c.hr);
  EXPECT_EQ(failure->text.rfind(c.text_start, 0), 0u) << failure->text;
}

INSTANTIATE_TEST_SUITE_P(Codes, CheckHr,
                         ::testing::Values(HresultCase{S_OK, false, ""}, HresultCase{S_FALSE, false, ""},
                                           HresultCase{E_ACCESSDENIED, true,
                                                       "CreateCoreWebView2Controller failed: 0x80070005"},
                                           HresultCase{HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), true,
                                                       "CreateCoreWebView2Controller failed: 0x80070002"},
                                           HresultCase{static_cast<HRESULT>(0x8007139F), true,
                                                       "CreateCoreWebView2Controller failed: 0x8007139F"}),
                         case_names::by([](const HresultCase& c) {
                           char code[16];
                           std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(c.hr));
                           return std::string(code);
                         }));

}  // namespace
}  // namespace velomarch::webview2
