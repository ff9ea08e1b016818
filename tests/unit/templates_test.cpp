// Script templates and the ordered list of injected scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/injected_scripts.hpp"
#include "shell/script_template.hpp"

namespace velomarch {
namespace {
using shell::render_script;
using shell::TemplateValues;

struct RenderCase {
  std::string name;
  std::string script_template;
  std::string expected;
};

TemplateValues sample_values() {
  TemplateValues v;
  v.json("text", "a\\b'c\"d")
      .json("number", 42)
      .json("object", json::object{{"pattern", "brownfield"}})
      .json("os_name", "windows")
      .raw("code", "function () { return 'it\\'s'; }")
      .raw("empty", "");
  return v;
}

class Render : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Render, ReplacesKnownPlaceholdersOnly) {
  EXPECT_EQ(render_script(GetParam().script_template, sample_values()), GetParam().expected);
}

// JSON values arrive as JSON.parse('…') with every backslash and single quote of the JSON text
// escaped; raw text is inserted as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, Render,
    ::testing::Values(RenderCase{"JsonStringEscaped", "x=__TEMPLATE_text__;", R"(x=JSON.parse('"a\\\\b\'c\\"d"');)"},
                      RenderCase{"JsonNumber", "__TEMPLATE_number__", "JSON.parse('42')"},
                      RenderCase{"JsonObject", "p=__TEMPLATE_object__", R"(p=JSON.parse('{"pattern":"brownfield"}'))"},
                      RenderCase{"NameWithUnderscore", "__TEMPLATE_os_name__", R"(JSON.parse('"windows"'))"},
                      RenderCase{"RawUnchanged", "f=__RAW_code__;", R"(f=function () { return 'it\'s'; };)"},
                      RenderCase{"RawEmpty", "a;__RAW_empty__;b", "a;;b"},
                      RenderCase{"Adjacent", "__RAW_empty____TEMPLATE_number____RAW_empty__", "JSON.parse('42')"},
                      RenderCase{"UnknownNameKept", "__TEMPLATE_nope__ __RAW_nope__", "__TEMPLATE_nope__ __RAW_nope__"},
                      RenderCase{"KindsDoNotMix", "__RAW_number__ __TEMPLATE_code__",
                                 "__RAW_number__ __TEMPLATE_code__"},
                      RenderCase{"UnterminatedKept", "x __RAW_code", "x __RAW_code"},
                      RenderCase{"ExtraUnderscoreBefore", "___RAW_empty__", "_"},
                      RenderCase{"NoPlaceholders", "const __proto__ = 1;", "const __proto__ = 1;"}),
    [](const auto& info) { return info.param.name; });

// Small templates of the same shape as the page files, so the assembly's order and inputs show.
bridge::PageScriptTemplates fixtures() {
  bridge::PageScriptTemplates t;
  t.presence = "presence;";
  t.metadata = "metadata(__TEMPLATE_window_label__,__TEMPLATE_webview_label__);";
  t.main =
      "main{__RAW_freeze_prototype__;__RAW_pattern_script__;__RAW_ipc_script__;__RAW_core_script__;"
      "__RAW_event_initialization_script__;}";
  t.freeze_prototype = "freeze()";
  t.pattern = "pattern(__TEMPLATE_pattern__)";
  t.ipc_brownfield = "ipc(__TEMPLATE_isolation_origin__)";
  t.core = "core(__TEMPLATE_os_name__,__TEMPLATE_protocol_scheme__)";
  t.event = "event()";
  return t;
}

TEST(InjectedScripts, ComeInTheirFixedOrder) {
  const auto t = fixtures();
  bridge::ScriptAssembly in{
      "invoke;", {}, "main", "main-webview", {"opener;", "path;", "event-ext;", "drag;"}, {"page-api;", "opener-api;"},
      {"own;"}};
  const std::vector<std::string> expected{
      "presence;",
      "invoke;",
      R"(metadata(JSON.parse('"main"'),JSON.parse('"main-webview"'));)",
      R"(main{;pattern(JSON.parse('{"pattern":"brownfield"}'));ipc(JSON.parse('""'));)"
      R"(core(JSON.parse('"windows"'),JSON.parse('"http"'));event();})",
      "opener;",
      "path;",
      "event-ext;",
      "drag;",
      "page-api;",
      "opener-api;",
      "own;"};
  EXPECT_EQ(bridge::assemble_injected_scripts(t, in), expected);
}

TEST(InjectedScripts, FreezeAndHttpsChangeOnlyTheirPieces) {
  const auto t = fixtures();
  EXPECT_EQ(bridge::render_main_script(t, {.freeze_prototype = true, .use_https_scheme = true}),
            R"(main{freeze();pattern(JSON.parse('{"pattern":"brownfield"}'));ipc(JSON.parse('""'));)"
            R"(core(JSON.parse('"windows"'),JSON.parse('"https"'));event();})");
}

TEST(InjectedScripts, LabelsAreWrittenAsJsonStrings) {
  const auto t = fixtures();
  EXPECT_EQ(bridge::render_metadata_script(t, "it's", "a\\b"),
            R"(metadata(JSON.parse('"it\'s"'),JSON.parse('"a\\\\b"'));)");
}

TEST(InjectedScripts, CompiledInPagesLeaveNoPlaceholderBehind) {
  const auto& t = bridge::embedded_page_scripts();
  bridge::ScriptAssembly in{"invoke;", {}, "main", "main", {}, {}, {}};
  for (const std::string& script : bridge::assemble_injected_scripts(t, in)) {
    EXPECT_EQ(script.find("__TEMPLATE_"), std::string::npos) << script.substr(0, 200);
    EXPECT_EQ(script.find("__RAW_"), std::string::npos) << script.substr(0, 200);
  }
}

}  // namespace
}  // namespace velomarch
