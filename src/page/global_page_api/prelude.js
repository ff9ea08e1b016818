// The full page API, window.__SHELL__: thin wrappers over __SHELL_INTERNALS__.invoke, one module per
// native extension. Every wrapper sends a command key the permission set knows and the argument
// keys the native modules read; which calls are allowed is the native side's business.
(function () {
  const internals = window.__SHELL_INTERNALS__;
  const SERIALIZE_TO_IPC_FN = '__SHELL_TO_IPC_KEY__';

  // ---- mocks: the page's own test hooks. The bridge's globals are read-only, so the hooks live
  // here and every wrapper below goes through them.
  const mocked = { ipc: null, windows: null, osName: null };

  function invoke(cmd, args = {}, options) {
    if (mocked.ipc) {
      return Promise.resolve().then(() => mocked.ipc(cmd, args, options));
    }
    return internals.invoke(cmd, args, options);
  }

  function transformCallback(callback, once = false) {
    return internals.transformCallback(callback, once);
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    if (mocked.osName) {
      const path = encodeURIComponent(filePath);
      return mocked.osName === 'windows' || mocked.osName === 'android'
        ? `http://${protocol}.localhost/${path}`
        : `${protocol}://localhost/${path}`;
    }
    return internals.convertFileSrc(filePath, protocol);
  }

  function currentWindowLabel() {
    return mocked.windows ? mocked.windows.current : internals.metadata.currentWindow.label;
  }

  function currentWebviewLabel() {
    return mocked.windows ? mocked.windows.current : internals.metadata.currentWebview.label;
  }

