// Which accelerator a key and the modifiers held with it choose: exactly the entry's modifiers,
// virtual-key entries only, as TranslateAccelerator matches them.
#include "platform/windows/menu/menu_accelerators.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velomarch::windows {
namespace {

struct KeyCase {
  std::string name;
  UINT key;
  KeyModifiers held;
  WORD command;
};

class AcceleratorCommand : public ::testing::TestWithParam<KeyCase> {
 protected:
  static HACCEL table() {
    static HACCEL made = [] {
      ACCEL entries[] = {
          {FVIRTKEY, VK_F5, 1},
          {FVIRTKEY | FCONTROL, 'S', 2},
          {FVIRTKEY | FCONTROL | FSHIFT, 'S', 3},
          {FVIRTKEY | FALT, 'X', 4},
          {FVIRTKEY | FCONTROL | FALT | FSHIFT, VK_DELETE, 5},
          {0, 'q', 6},  // a character entry: never a virtual key
      };
      return CreateAcceleratorTableW(entries, 6);
    }();
    return made;
  }
};

TEST_P(AcceleratorCommand, ChoosesTheEntryWithExactlyTheseModifiers) {
  EXPECT_EQ(accelerator_command(table(), GetParam().key, GetParam().held), GetParam().command);
}

constexpr KeyModifiers kNone{}, kCtrl{true, false, false}, kAlt{false, true, false}, kShift{false, false, true},
    kCtrlShift{true, false, true}, kCtrlAlt{true, true, false}, kAll{true, true, true};

INSTANTIATE_TEST_SUITE_P(Keys, AcceleratorCommand,
                         ::testing::Values(KeyCase{"F5", VK_F5, kNone, 1}, KeyCase{"CtrlF5", VK_F5, kCtrl, 0},
                                           KeyCase{"CtrlS", 'S', kCtrl, 2}, KeyCase{"CtrlShiftS", 'S', kCtrlShift, 3},
                                           KeyCase{"S", 'S', kNone, 0}, KeyCase{"ShiftS", 'S', kShift, 0},
                                           KeyCase{"CtrlAltS", 'S', kCtrlAlt, 0}, KeyCase{"AltX", 'X', kAlt, 4},
                                           KeyCase{"CtrlAltX", 'X', kCtrlAlt, 0},
                                           KeyCase{"CtrlAltShiftDelete", VK_DELETE, kAll, 5},
                                           KeyCase{"CtrlAltDelete", VK_DELETE, kCtrlAlt, 0},
                                           KeyCase{"CharacterEntryIsNoKey", 'Q', kNone, 0},
                                           KeyCase{"LowerCaseQ", 'q', kNone, 0}, KeyCase{"NoKey", 0, kNone, 0},
                                           KeyCase{"BeyondVirtualKeys", 0x100 + 'S', kCtrl, 0}),
                         [](const auto& info) { return info.param.name; });

TEST(AcceleratorCommandWithoutTable, ChoosesNothing) { EXPECT_EQ(accelerator_command(nullptr, VK_F5, {}), 0); }

}  // namespace
}  // namespace velomarch::windows
