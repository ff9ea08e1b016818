// Set up by the webview layer before any other injected script: the page global `ipc`, whose one
// member hands a text to the webview's message channel. The channel is captured now and never
// looked up again, so a page that later replaces chrome.webview cannot read the bridge's messages.
(function () {
  const webview = window.chrome && window.chrome.webview;
  const post = webview && typeof webview.postMessage === 'function' ? webview.postMessage.bind(webview) : null;
  // Tells the webview layer that a new document exists, ahead of anything the page can send.
  if (post) {
    post('__SHELL_DOCUMENT_CREATED__');
  }
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: function (message) {
        if (post) {
          post(message);
        }
      },
    }),
  });
})();
