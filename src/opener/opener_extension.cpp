/*
 * Builds the opener extension, whose three commands each run as a task: the loop-thread handler
 * only hands the call to spawn, and the task reads the arguments, tests the scope where needed and
 * replies. set_up must run first; it creates the Opener, puts it in the state store, and fixes the
 * access table and task runtime in shared_, which each task gets its own copy of.
 */
#include "opener/opener_extension.hpp"

#include "embedded/page_opener_link_click.hpp"
#include "opener/opener.hpp"
#include "opener/opener_scope.hpp"
#include "shell/application.hpp"
#include "shell/command_args.hpp"

namespace velomarch::opener {
namespace {
constexpr std::string_view kName = "opener";

// What a request's task needs once it has left the loop thread; fixed at set-up.
struct Shared {
  std::shared_ptr<const Opener> opener;
  std::shared_ptr<const access::AccessTable> table;
  shell::TaskRuntime* tasks = nullptr;
};

// Success replies the JSON text null; a failure replies the status's error text.
void answer(shell::Invocation& call, const Status& done) {
  if (done)
    std::move(call.reply).reply(wire::CallOutcome::ok_json("null"));
  else
    std::move(call.reply).fail(done.error());
}

// open_url and open_path: read the arguments, test the scope, open.
void open_target(const Shared& shared, shell::Invocation& call, std::string_view key, TargetKind kind) {
  auto target = extract_arg<std::string>(call.call.body, call.command, key);
  if (!target) return std::move(call.reply).fail(target.error());
  auto with = extract_arg<std::optional<std::string>>(call.call.body, call.command, "with");
  if (!with) return std::move(call.reply).fail(with.error());

  // Without grants on the call, only the extension's global scope is consulted.
  const auto scope =
      OpenerScope::from_lists(scope_lists_for_call(*shared.table, call.grants ? &*call.grants : nullptr, kName));
  // Refusal comes before anything is opened, e.g. a refused path "C:/x" with program "ed" replies
  // "Not allowed to open path C:/x with ed".
  if (!scope.allows(kind, *target, *with)) return std::move(call.reply).fail(refusal_text(kind, *target, *with));
  answer(call, shared.opener->open(*target, *with));
}

void reveal_items(const Shared& shared, shell::Invocation& call) {
  auto paths = extract_arg<std::vector<std::string>>(call.call.body, call.command, "paths");
  if (!paths) return std::move(call.reply).fail(paths.error());
  answer(call, shared.opener->reveal(*paths));
}

class OpenerExtension final : public shell::CommandExtension {
 public:
  OpenerExtension(std::optional<std::string> script, std::shared_ptr<OpenerPlatform> platform)
      : CommandExtension(std::string(kName), std::move(script)), platform_(std::move(platform)) {
    add_command("open_url", [this](shell::Invocation&& call) {
      spawn(std::move(call), [](const Shared& s, shell::Invocation& c) { open_target(s, c, "url", TargetKind::Url); });
    });
    add_command("open_path", [this](shell::Invocation&& call) {
      spawn(std::move(call),
            [](const Shared& s, shell::Invocation& c) { open_target(s, c, "path", TargetKind::Path); });
    });
    add_command("reveal_item_in_dir", [this](shell::Invocation&& call) { spawn(std::move(call), reveal_items); });
  }

 protected:
  Status set_up(shell::Application& app, const json::value&) override {
    // With no platform in the options, every request fails with the unsupported message instead of
    // reaching the system.
    auto opener = std::make_shared<Opener>(platform_ ? platform_ : unsupported_opener_platform());
    app.state().manage(opener);
    shared_.opener = std::move(opener);
    // The same table the permission check reads; without one, nothing is in scope.
    shared_.table = app.context().access ? app.context().access : std::make_shared<const access::AccessTable>();
    shared_.tasks = &app.tasks();
    return {};
  }

 private:
  template <class Work>
  void spawn(shell::Invocation&& call, Work work) {
    // Before set_up there is no task runtime, so the call fails at once instead of being queued.
    if (!shared_.tasks) return std::move(call.reply).fail("the opener is not set up");
    // The task owns the moved call and a copy of shared_ and does not capture this; mutable lets
    // work take the call by non-const reference.
    shared_.tasks->spawn([shared = shared_, call = std::move(call), work]() mutable { work(shared, call); });
  }

  std::shared_ptr<OpenerPlatform> platform_;
  Shared shared_;
};
}  // namespace

std::unique_ptr<shell::Extension> make_opener_extension(const OpenerOptions& options) {
  std::optional<std::string> script;
  // Without link interception the extension adds no page script.
  if (options.intercept_link_clicks) script = std::string(embedded::page_opener_link_click);
  return std::make_unique<OpenerExtension>(std::move(script), options.platform);
}

}  // namespace velomarch::opener
