// Set up by the webview layer before any other injected script: the page global `ipc`, whose one
// member hands a text to the webview's message channel. The channel is captured now so a page
// that later replaces chrome.webview cannot redirect the bridge's messages.
(function () {
  const webview = window.chrome && window.chrome.webview;
  const post = webview && typeof webview.postMessage === 'function' ? webview.postMessage.bind(webview) : null;
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        if (post) {
          post(message);
        } else {
          window.chrome.webview.postMessage(message);
        }
      },
    }),
  });
})();
