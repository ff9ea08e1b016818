// The image and resources modules through the real bridge: making images from pixels or from
// another image, reading them back, releasing them, and the errors for bad arguments and ids.
#include "modules/image_module.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_calls.hpp"
#include "modules/resource_table.hpp"

namespace velomarch::modules {
namespace {
using testing::call_command;

// Stands for an object of another kind (a menu) in the table.
struct OtherThing final : Resource {
  static constexpr std::string_view kKind = "menu";
  std::string_view kind() const override { return kKind; }
};

class ImageModule : public ::testing::Test {
 protected:
  std::string call(std::string_view key, const json::value& args = json::object{}) {
    return call_command(t, key, args);
  }
  // A 2x1 image: one red, one half-transparent blue pixel.
  std::string two_pixels() {
    return call("plugin:image|new",
                json::object{{"rgba", {255, 0, 0, 255, 0, 0, 255, 128}}, {"width", 2}, {"height", 1}});
  }
  ResourceId other_thing() { return t.app->services().resources->add(std::make_shared<OtherThing>()); }

  testing::TestApp t;
};

TEST_F(ImageModule, NewImageRoundTripsItsPixelsAndSize) {
  const std::string rid = two_pixels();
  EXPECT_EQ(rid, "1");
  EXPECT_EQ(call("plugin:image|rgba", json::object{{"rid", 1}}), "[255,0,0,255,0,0,255,128]");
  EXPECT_EQ(call("plugin:image|size", json::object{{"rid", 1}}), R"({"width":2,"height":1})");
}

TEST_F(ImageModule, AnEmptyImageIsAllowed) {
  EXPECT_EQ(call("plugin:image|new", json::object{{"rgba", json::array{}}, {"width", 0}, {"height", 7}}), "1");
  EXPECT_EQ(call("plugin:image|rgba", json::object{{"rid", 1}}), "[]");
  EXPECT_EQ(call("plugin:image|size", json::object{{"rid", 1}}), R"({"width":0,"height":7})");
}

TEST_F(ImageModule, NewFromAnotherImageCopiesItsPixels) {
  two_pixels();
  EXPECT_EQ(call("plugin:image|new", json::object{{"rgba", 1}, {"width", 1}, {"height", 2}}), "2");
  EXPECT_EQ(call("plugin:image|rgba", json::object{{"rid", 2}}), "[255,0,0,255,0,0,255,128]");
  EXPECT_EQ(call("plugin:image|size", json::object{{"rid", 2}}), R"({"width":1,"height":2})");
  // The copy outlives its source.
  EXPECT_EQ(call("plugin:resources|close", json::object{{"rid", 1}}), "null");
  EXPECT_EQ(call("plugin:image|rgba", json::object{{"rid", 2}}), "[255,0,0,255,0,0,255,128]");
}

TEST_F(ImageModule, ClosedImagesAreGoneAndClosingTwiceFails) {
  two_pixels();
  EXPECT_EQ(call("plugin:resources|close", json::object{{"rid", 1}}), "null");
  EXPECT_EQ(call("plugin:image|size", json::object{{"rid", 1}}), "error: resource id 1 not found");
  EXPECT_EQ(call("plugin:resources|close", json::object{{"rid", 1}}), "error: resource id 1 not found");
  EXPECT_EQ(t.app->services().resources->size(), 0u);
}

TEST_F(ImageModule, CloseReleasesObjectsOfAnyKind) {
  const ResourceId rid = other_thing();
  EXPECT_EQ(call("plugin:resources|close", json::object{{"rid", rid}}), "null");
  EXPECT_EQ(t.app->services().resources->size(), 0u);
}

// Copies of a large image cost their pixels each: the page's byte budget refuses them in the end,
// and closing one makes room again.
TEST_F(ImageModule, CopiesPastThePagesBudgetAreRefused) {
  const std::size_t side = 1024, rows = 256;  // 1 MiB of pixels
  json::array pixels(side * rows * 4, json::value(7));
  ASSERT_EQ(call("plugin:image|new", json::object{{"rgba", pixels}, {"width", side}, {"height", rows}}), "1");
  const json::object copy{{"rgba", 1}, {"width", side}, {"height", rows}};
  for (int i = 2; i <= 63; ++i) ASSERT_EQ(call("plugin:image|new", copy), std::to_string(i));
  EXPECT_EQ(call("plugin:image|new", copy),
            "error: resource limit: a page's images, menus and menu items may take at most 64 MiB");
  EXPECT_EQ(call("plugin:resources|close", json::object{{"rid", 5}}), "null");
  EXPECT_EQ(call("plugin:image|new", copy), "64");
}

TEST_F(ImageModule, AnotherDocumentFindsNoneOfTheImagesOfTheOneBefore) {
  ASSERT_EQ(two_pixels(), "1");
  t.webview->new_document();
  EXPECT_EQ(call("plugin:image|size", json::object{{"rid", 1}}), "error: resource id 1 not found");
  EXPECT_EQ(t.app->services().resources->budget(t.webview->label())->count(), 0u);
  EXPECT_EQ(two_pixels(), "2");
}

TEST_F(ImageModule, FailsWithTheModulesTexts) {
  two_pixels();
  const ResourceId menu = other_thing();  // 2
  const std::string decoding = "error: " + std::string(kImageDecodingUnsupported);
  struct Case {
    std::string key;
    json::value args;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plugin:image|new", json::object{{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}},
       "error: rgba has 3 bytes, but a 1x1 image needs 4 (4 per pixel)"},
      {"plugin:image|new", json::object{{"rgba", {1, 2, 3, 4, 5, 6, 7, 8}}, {"width", 1}, {"height", 1}},
       "error: rgba has 8 bytes, but a 1x1 image needs 4 (4 per pixel)"},
      {"plugin:image|new", json::object{{"rgba", json::array{}}, {"width", 4294967295}, {"height", 4294967295}},
       "error: an image may be at most 1024x1024 pixels"},
      {"plugin:image|new", json::object{{"rgba", json::array{}}, {"width", 1025}, {"height", 0}},
       "error: an image may be at most 1024x1024 pixels"},
      {"plugin:image|new", json::object{{"rgba", 1}, {"width", 1}, {"height", 1025}},
       "error: an image may be at most 1024x1024 pixels"},
      {"plugin:image|new", json::object{{"rgba", 1}, {"width", 1}, {"height", 1}},
       "error: rgba has 8 bytes, but a 1x1 image needs 4 (4 per pixel)"},
      {"plugin:image|new", json::object{{"rgba", 99}, {"width", 1}, {"height", 1}}, "error: resource id 99 not found"},
      {"plugin:image|new", json::object{{"rgba", menu}, {"width", 1}, {"height", 1}},
       "error: resource id 2 is a menu, not an image"},
      {"plugin:image|new", json::object{{"width", 1}, {"height", 1}},
       "error: invalid args `rgba` for command `new`: command new missing required key rgba"},
      {"plugin:image|new", json::object{{"rgba", "AAAA"}, {"width", 1}, {"height", 1}},
       "error: invalid args `rgba` for command `new`: invalid type: string \"AAAA\", expected a byte list or an "
       "image resource id"},
      {"plugin:image|new", json::object{{"rgba", {1, 2, 300, 4}}, {"width", 1}, {"height", 1}},
       "error: invalid args `rgba` for command `new`: invalid value: integer `300`, expected u8"},
      {"plugin:image|new", json::object{{"rgba", -1}, {"width", 1}, {"height", 1}},
       "error: invalid args `rgba` for command `new`: invalid value: integer `-1`, expected u32"},
      {"plugin:image|new", json::object{{"rgba", {1, 2, 3, 4}}, {"height", 1}},
       "error: invalid args `width` for command `new`: command new missing required key width"},
      {"plugin:image|new", json::object{{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1.5}},
       "error: invalid args `height` for command `new`: invalid type: floating point `1.5`, expected u32"},
      {"plugin:image|rgba", json::object{{"rid", 99}}, "error: resource id 99 not found"},
      {"plugin:image|size", json::object{{"rid", menu}}, "error: resource id 2 is a menu, not an image"},
      {"plugin:image|rgba", json::object{},
       "error: invalid args `rid` for command `rgba`: command rgba missing required key rid"},
      {"plugin:image|size", json::object{{"rid", "1"}},
       "error: invalid args `rid` for command `size`: invalid type: string \"1\", expected u32"},
      {"plugin:resources|close", json::object{{"rid", 4294967296}},
       "error: invalid args `rid` for command `close`: invalid value: integer `4294967296`, expected u32"},
      {"plugin:image|from_bytes", json::object{{"bytes", {137, 80, 78, 71}}}, decoding},
      {"plugin:image|from_bytes", json::object{}, decoding},
      {"plugin:image|from_path", json::object{{"path", "C:\\icon.png"}}, decoding},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.key, c.args), c.expected) << c.key << " " << json::serialize(c.args);
  // Nothing was made by the failures.
  EXPECT_EQ(t.app->services().resources->size(), 2u);
}

}  // namespace
}  // namespace velomarch::modules
