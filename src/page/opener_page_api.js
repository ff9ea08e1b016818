// The opener's page API: attached to window.__SHELL__ as its member `opener` when the full page API
// is there. The native side checks every request against the opener's scope.
(function () {
  if (!window.__SHELL__) {
    return;
  }
  const invoke = window.__SHELL__.core.invoke;

  const __SHELL_PLUGIN_OPENER__ = Object.freeze({
    // `openWith`: the program to open it with; absent means the system's default handler.
    openUrl: (url, openWith) => invoke('plugin:opener|open_url', { url, with: openWith }),
    openPath: (path, openWith) => invoke('plugin:opener|open_path', { path, with: openWith }),
    revealItemInDir: (path) =>
      invoke('plugin:opener|reveal_item_in_dir', { paths: typeof path === 'string' ? [path] : path }),
  });

  Object.defineProperty(window.__SHELL__, 'opener', { value: __SHELL_PLUGIN_OPENER__ });
})();
