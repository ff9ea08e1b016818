// The development host's stand-in for WebView2's chrome.webview: postMessage hands the text to the
// host's binding, which the host then hides from the page.
(function () {
  const binding = window.__velomarchDevhostPost;
  delete window.__velomarchDevhostPost;
  if (typeof binding !== 'function') {
    return;
  }
  if (!window.chrome) {
    Object.defineProperty(window, 'chrome', { value: {}, writable: true, configurable: true });
  }
  Object.defineProperty(window.chrome, 'webview', {
    value: Object.freeze({
      postMessage: function (message) {
        // WebView2 accepts any JSON value and hands the native side its JSON text.
        binding(typeof message === 'string' ? message : JSON.stringify(message));
      },
    }),
    configurable: true,
  });
})();
