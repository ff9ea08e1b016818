// The accelerator parser: what the page writes, what the menu shows, and which key Windows sees.
#include "modules/menu_accelerator.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"
#include "turkish_locale.hpp"

namespace velomarch::modules {
namespace {

struct Parsed {
  std::string_view text;
  std::string_view shown;
  std::uint16_t virtual_key;
};

class AcceleratorParses : public ::testing::TestWithParam<Parsed> {};

TEST_P(AcceleratorParses, ToItsDisplayTextAndVirtualKey) {
  auto a = parse_accelerator(GetParam().text);
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a.value().text(), GetParam().shown);
  EXPECT_EQ(a.value().virtual_key, GetParam().virtual_key);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AcceleratorParses,
    ::testing::Values(Parsed{"CmdOrCtrl+S", "Ctrl+S", 'S'}, Parsed{"CommandOrControl+Shift+s", "Ctrl+Shift+S", 'S'},
                      Parsed{"ctrl+alt+delete", "Ctrl+Alt+Del", 0x2E},
                      Parsed{"Shift+Alt+Control+Super+Z", "Ctrl+Alt+Shift+Win+Z", 'Z'}, Parsed{"Cmd+Q", "Win+Q", 'Q'},
                      Parsed{"Option+1", "Alt+1", '1'}, Parsed{"F5", "F5", 0x74}, Parsed{"Alt+F24", "Alt+F24", 0x87},
                      Parsed{"Ctrl+f1", "Ctrl+F1", 0x70}, Parsed{"Ctrl+KeyQ", "Ctrl+Q", 'Q'},
                      Parsed{"Ctrl+Digit0", "Ctrl+0", '0'}, Parsed{"Ctrl+Numpad7", "Ctrl+Num 7", 0x67},
                      Parsed{"Enter", "Enter", 0x0D}, Parsed{"Ctrl+Return", "Ctrl+Enter", 0x0D},
                      Parsed{"Ctrl + Space", "Ctrl+Space", 0x20}, Parsed{"Alt+ArrowUp", "Alt+Up", 0x26},
                      Parsed{"Ctrl+PageDown", "Ctrl+PgDn", 0x22}, Parsed{"Ctrl+Plus", "Ctrl+Plus", 0xBB},
                      Parsed{"Ctrl++", "Ctrl+Plus", 0xBB}, Parsed{"Ctrl+-", "Ctrl+-", 0xBD},
                      Parsed{"Ctrl+=", "Ctrl+=", 0xBB}, Parsed{"Ctrl+Comma", "Ctrl+,", 0xBC},
                      Parsed{"Ctrl+/", "Ctrl+/", 0xBF}, Parsed{"Ctrl+Backquote", "Ctrl+`", 0xC0},
                      Parsed{"Esc", "Esc", 0x1B}, Parsed{"Ctrl+Alt+F4", "Ctrl+Alt+F4", 0x73},
                      Parsed{"Ctrl+F4", "Ctrl+F4", 0x73}, Parsed{"Shift+F10", "Shift+F10", 0x79},
                      Parsed{"Ctrl+Alt+Space", "Ctrl+Alt+Space", 0x20}, Parsed{"Ctrl+Tab", "Ctrl+Tab", 0x09}),
    case_names::by([](const Parsed& c) { return c.text; }));

struct Refused {
  std::string_view text;
  std::string_view error;
};

class AcceleratorRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(AcceleratorRefuses, WithTheReason) {
  auto a = parse_accelerator(GetParam().text);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AcceleratorRefuses,
    ::testing::Values(Refused{"", R"(invalid accelerator "": it is empty)"},
                      Refused{"Ctrl+Shift", R"(invalid accelerator "Ctrl+Shift": it names no key after its modifiers)"},
                      Refused{"Ctrl+", R"(invalid accelerator "Ctrl+": it has an empty part)"},
                      Refused{"+S", R"(invalid accelerator "+S": it has an empty part)"},
                      Refused{"Ctrl+Foo", R"(invalid accelerator "Ctrl+Foo": unknown key "Foo")"},
                      Refused{"A+B", R"(invalid accelerator "A+B": "A" is not a modifier)"},
                      Refused{"Ctrl+F25", R"(invalid accelerator "Ctrl+F25": unknown key "F25")"},
                      Refused{"Ctrl+F0", R"(invalid accelerator "Ctrl+F0": unknown key "F0")"},
                      Refused{"Ctrl+F05", R"(invalid accelerator "Ctrl+F05": unknown key "F05")"},
                      Refused{"Ctrl+é", R"(invalid accelerator "Ctrl+é": unknown key "é")"},
                      Refused{"Alt+F4", R"(invalid accelerator "Alt+F4": the system keeps this key combination)"},
                      Refused{"alt+space", R"(invalid accelerator "alt+space": the system keeps this key combination)"},
                      Refused{"Alt+Tab", R"(invalid accelerator "Alt+Tab": the system keeps this key combination)"},
                      Refused{"Shift+Alt+Tab",
                              R"(invalid accelerator "Shift+Alt+Tab": the system keeps this key combination)"},
                      Refused{"Alt+Esc", R"(invalid accelerator "Alt+Esc": the system keeps this key combination)"},
                      Refused{"Ctrl+Escape", R"(invalid accelerator "Ctrl+Escape": the system keeps this key combination)"},
                      Refused{"Ctrl+Shift+Esc",
                              R"(invalid accelerator "Ctrl+Shift+Esc": the system keeps this key combination)"},
                      Refused{"F10", R"(invalid accelerator "F10": the system keeps this key combination)"}),
    case_names::by([](const Refused& c) { return c.text; }));

TEST(Accelerator, PredefinedItemsMayShowWhatTheSystemDoesAnyway) {
  auto a = parse_accelerator("Alt+F4", SystemCombinations::Allow);
  ASSERT_TRUE(a) << a.error();
  EXPECT_TRUE(is_system_combination(a.value()));
}

TEST(Accelerator, RepeatedModifiersCountOnce) {
  auto a = parse_accelerator("Ctrl+Control+CmdOrCtrl+K");
  ASSERT_TRUE(a);
  EXPECT_EQ(a.value().modifiers, Accelerator::kCtrl);
  EXPECT_EQ(a.value().text(), "Ctrl+K");
}

// Key and modifier names are ASCII and read alike under every locale: under a Turkish one, <cctype>
// upper-cases 'i' to a byte that is no letter key and lower-cases the 'I' of "SHIFT" to a dotless i.
TEST(Accelerator, ReadsNamesAlikeUnderATurkishLocale) {
  const testing::TurkishLocale turkish;
  ASSERT_TRUE(turkish.active()) << testing::TurkishLocale::kName << " is missing: scripts/setup.sh generates it";
  const struct {
    std::string_view text, shown;
    std::uint16_t virtual_key;
  } cases[] = {{"Ctrl+i", "Ctrl+I", 'I'},      {"SHIFT+KeyI", "Shift+I", 'I'}, {"ctrl+keyi", "Ctrl+I", 'I'},
               {"CmdOrCtrl+i", "Ctrl+I", 'I'}, {"Alt+Digit1", "Alt+1", '1'},   {"CONTROL+PAGEDOWN", "Ctrl+PgDn", 0x22}};
  for (const auto& c : cases) {
    auto a = parse_accelerator(c.text);
    ASSERT_TRUE(a) << c.text << ": " << a.error();
    EXPECT_EQ(a.value().text(), c.shown) << c.text;
    EXPECT_EQ(a.value().virtual_key, c.virtual_key) << c.text;
  }
  auto refused = parse_accelerator("Ctrl+\xDD");  // the capital dotted I of ISO-8859-9
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "invalid accelerator \"Ctrl+\xDD\": unknown key \"\xDD\"");
}

}  // namespace
}  // namespace velomarch::modules
