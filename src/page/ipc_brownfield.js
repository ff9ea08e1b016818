// The brownfield call function: every message goes unchanged to the bridge's sender. The isolation
// origin only matters to an isolation pattern, which this program does not have.
(function () {
  void __TEMPLATE_isolation_origin__;
  Object.defineProperty(window.__SHELL_INTERNALS__, 'ipc', {
    value: Object.freeze(function ipc(message) {
      window.__SHELL_INTERNALS__.postMessage(message);
    }),
  });
})();
