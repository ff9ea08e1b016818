// The missing-runtime dialog's configuration and its link handling (the dialog itself is shown by
// the real exe in the tier script).
#include "platform/windows/webview2/missing_runtime_dialog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velomarch::webview2 {
namespace {

TEST(MissingRuntimeDialog, ThreeParagraphsWithTheDownloadLinkShowingItsAddress) {
  const std::wstring page(kRuntimeDownloadPage);
  EXPECT_EQ(page.rfind(L"https://developer.microsoft.com/", 0), 0u);
  EXPECT_EQ(missing_runtime_dialog_text(),
            L"Could not find the WebView2 Runtime.\n\n"
            L"Make sure it is installed or download it from <A href=\"" +
                page + L"\">" + page +
                L"</A>\n\n"
                L"You may have it installed on another user account, but it is not available for this one.");
}

TEST(MissingRuntimeDialog, AnErrorDialogWithOneOkButtonNoParentLinksAndCancellation) {
  const std::wstring text = missing_runtime_dialog_text();
  const LinkOpener opener = [](const wchar_t*) {};
  const TASKDIALOGCONFIG config = missing_runtime_dialog_config(text, opener);
  EXPECT_EQ(config.cbSize, sizeof(TASKDIALOGCONFIG));
  EXPECT_EQ(config.hwndParent, nullptr);
  EXPECT_STREQ(config.pszWindowTitle, L"Error");
  EXPECT_EQ(config.pszMainIcon, TD_ERROR_ICON);
  EXPECT_EQ(config.dwCommonButtons, TDCBF_OK_BUTTON);
  EXPECT_EQ(config.dwFlags, TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION);
  EXPECT_EQ(config.cButtons, 0u);
  EXPECT_EQ(config.pszContent, text.c_str());
  EXPECT_EQ(config.pszMainInstruction, nullptr);
}

struct NotificationCase {
  const char* name;
  UINT notification;
  const wchar_t* link;
  std::vector<std::wstring> opened;
};

class DialogNotifications : public ::testing::TestWithParam<NotificationCase> {};

TEST_P(DialogNotifications, OnlyALinkClickOpensAndTheDialogStays) {
  std::vector<std::wstring> opened;
  const LinkOpener opener = [&opened](const wchar_t* target) { opened.push_back(target); };
  const std::wstring text = missing_runtime_dialog_text();
  const TASKDIALOGCONFIG config = missing_runtime_dialog_config(text, opener);
  const HRESULT hr = config.pfCallback(nullptr, GetParam().notification, 0, reinterpret_cast<LPARAM>(GetParam().link),
                                       config.lpCallbackData);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(opened, GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogNotifications,
                         ::testing::Values(NotificationCase{"link_click",
                                                            TDN_HYPERLINK_CLICKED,
                                                            kRuntimeDownloadPage.data(),
                                                            {std::wstring(kRuntimeDownloadPage)}},
                                           NotificationCase{
                                               "link_click_without_target", TDN_HYPERLINK_CLICKED, nullptr, {}},
                                           NotificationCase{"created", TDN_CREATED, nullptr, {}},
                                           NotificationCase{"button", TDN_BUTTON_CLICKED, nullptr, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velomarch::webview2
