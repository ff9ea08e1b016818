#include "platform/windows/win32/context_thread.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velomarch::windows {
namespace {

ApplicationContext real_context() { return build_application_context(PageAssetTable{}); }

TEST(ContextThread, BuildsOnANamedThreadWithAnEightMebibyteReservation) {
  ULONG_PTR low = 0, high = 0;
  DWORD builder_thread = 0;
  std::wstring name;
  auto outcome = build_context_on_thread([&] {
    using LimitsFn = VOID(WINAPI*)(PULONG_PTR, PULONG_PTR);
    auto limits = reinterpret_cast<LimitsFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetCurrentThreadStackLimits")));
    if (limits) limits(&low, &high);
    using GetDescriptionFn = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    if (auto get = reinterpret_cast<GetDescriptionFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")))) {
      PWSTR text = nullptr;
      if (SUCCEEDED(get(GetCurrentThread(), &text)) && text) {
        name = text;
        LocalFree(text);
      }
    }
    builder_thread = GetCurrentThreadId();
    return real_context();
  });
  ASSERT_TRUE(std::holds_alternative<ApplicationContext>(outcome));
  EXPECT_EQ(std::get<ApplicationContext>(outcome).config.product_name, "VELOMARCH");
  EXPECT_NE(builder_thread, GetCurrentThreadId());
  if (high) {
    EXPECT_EQ(high - low, kContextStackReservation);
  }
  if (!name.empty()) {
    EXPECT_EQ(name, L"generated shell context creation");
  }
  EXPECT_EQ(std::wstring(kContextThreadName).size(), 32u);
}

TEST(ContextThread, AskedForAReservationNotACommit) {
  SIZE_T size = 0;
  DWORD flags = 0;
  auto outcome = build_context_on_thread(real_context, [&](LPTHREAD_START_ROUTINE fn, void* arg, SIZE_T s, DWORD f) {
    size = s, flags = f;
    return CreateThread(nullptr, s, fn, arg, f, nullptr);
  });
  EXPECT_TRUE(std::holds_alternative<ApplicationContext>(outcome));
  EXPECT_EQ(size, 8u * 1024 * 1024);
  EXPECT_EQ(flags, static_cast<DWORD>(STACK_SIZE_PARAM_IS_A_RESERVATION));
}

TEST(ContextThread, AThreadThatCannotBeCreatedGivesTheFatalText) {
  auto outcome = build_context_on_thread(real_context, [](LPTHREAD_START_ROUTINE, void*, SIZE_T, DWORD) -> HANDLE {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  });
  ASSERT_TRUE(std::holds_alternative<ThreadNotCreated>(outcome));
  EXPECT_TRUE(std::get<ThreadNotCreated>(outcome).message.starts_with("unable to create thread with 8MiB stack: "))
      << std::get<ThreadNotCreated>(outcome).message;
  EXPECT_NE(std::get<ThreadNotCreated>(outcome).message.find("os error 8"), std::string::npos);
}

TEST(ContextThread, ABuilderFailureIsCarriedBack) {
  auto outcome = build_context_on_thread([]() -> ApplicationContext { throw std::runtime_error("no address"); });
  ASSERT_TRUE(std::holds_alternative<BuilderFailed>(outcome));
  EXPECT_EQ(std::get<BuilderFailed>(outcome).message, "no address");
}

}  // namespace
}  // namespace velomarch::windows
