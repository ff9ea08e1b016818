/*
 * Tests serve_app_content, which answers a request path from a PageAssetTable. With an empty table
 * every path gets status 500, text/plain and a body naming the asset it looked for. "/", "" and
 * "/index.html" all look for index.html, a trailing slash is dropped, and percent-escapes are
 * decoded. With a filled table the cases show how a path resolves: an exact name, then the name
 * plus ".html", then the directory's index.html, and index.html for anything unknown. Each of
 * these answers with status 200 and a content type that follows the file type.
 */
#include "bridge/app_content.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

namespace velomarch::bridge {
namespace {

// Copies the byte body into a std::string so EXPECT_EQ can compare it with the expected C string.
std::string body_text(const AppContentResponse& r) { return std::string(r.body.begin(), r.body.end()); }

struct NotFoundCase {
  const char* request_path;
  const char* body;
};

class AppContentEmptyTable : public ::testing::TestWithParam<NotFoundCase> {};

// An empty table answers even the fallback index.html with 500, not with a success status.
TEST_P(AppContentEmptyTable, AnswersAssetNotFoundWithStatus500) {
  const auto r = serve_app_content(PageAssetTable{}, GetParam().request_path);
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.content_type, "text/plain");
  EXPECT_EQ(body_text(r), GetParam().body);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppContentEmptyTable,
                         ::testing::Values(NotFoundCase{"/", "asset not found: index.html"},
                                           NotFoundCase{"", "asset not found: index.html"},
                                           NotFoundCase{"/index.html", "asset not found: index.html"},
                                           NotFoundCase{"/app.js", "asset not found: app.js"},
                                           NotFoundCase{"/dir/", "asset not found: dir"},
                                           NotFoundCase{"/a%20b.css", "asset not found: a b.css"}),
                         case_names::by([](const NotFoundCase& c) { return c.request_path; }));

TEST(AppContent, LookupOrderWithATable) {
  // Each asset is a single distinct byte, so the body alone shows which table entry answered, for
  // example 'd' for docs/index.html.
  static const std::uint8_t kIndex[] = {'i'}, kAbout[] = {'a'}, kDocs[] = {'d'}, kScript[] = {'s'};
  PageAssetTable t;
  t.assets.emplace("index.html", kIndex);
  t.assets.emplace("about.html", kAbout);
  t.assets.emplace("docs/index.html", kDocs);
  t.assets.emplace("app.js", kScript);
  struct {
    const char* path;
    const char* body;
    const char* type;
  } cases[] = {{"/app.js", "s", "text/javascript"},
               {"/about", "a", "text/html"},
               {"/docs/", "d", "text/html"},
               {"/missing", "i", "text/html"},
               {"/", "i", "text/html"}};
  // All cases run in one test, so each expectation streams the path to name the case that failed.
  for (const auto& c : cases) {
    const auto r = serve_app_content(t, c.path);
    EXPECT_EQ(r.status, 200) << c.path;
    EXPECT_EQ(body_text(r), c.body) << c.path;
    EXPECT_EQ(r.content_type, c.type) << c.path;
  }
}

}  // namespace
}  // namespace velomarch::bridge
