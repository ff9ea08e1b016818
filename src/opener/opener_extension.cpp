#include "opener/opener_extension.hpp"

#include "embedded/opener_link_click.hpp"

namespace velomarch::opener {
namespace {
// Its commands ("open_url", "open_path", "reveal_item_in_dir") arrive with the opener's own work;
// until then the extension only owns its name and its page script, and calls to it are not found.
class OpenerExtension final : public shell::CommandExtension {
 public:
  using CommandExtension::CommandExtension;
};
}  // namespace

std::unique_ptr<shell::Extension> make_opener_extension(const OpenerOptions& options) {
  std::optional<std::string> script;
  if (options.intercept_link_clicks) script = std::string(embedded::opener_link_click);
  return std::make_unique<OpenerExtension>("opener", std::move(script));
}

}  // namespace velomarch::opener
