  // ---- webviewWindow: a window whose one webview carries the same label.

  class WebviewWindow extends Window {
    constructor(label) {
      super(label);
      this.window = this;
    }
    listenerTarget() {
      return { kind: 'WebviewWindow', label: this.label };
    }
    static getCurrent() {
      return getCurrentWebviewWindow();
    }
    static getAll() {
      return getAllWebviewWindows();
    }
  }
  for (const [name, method] of Object.entries(webviewMethods)) {
    if (!(name in WebviewWindow.prototype)) {
      WebviewWindow.prototype[name] = method;
    }
  }

  function getCurrentWebviewWindow() {
    return new WebviewWindow(currentWebviewLabel());
  }

  async function getAllWebviewWindows() {
    return (await getAllWebviews()).map((w) => new WebviewWindow(w.label));
  }

  const webviewWindow = Object.freeze({ WebviewWindow, getCurrentWebviewWindow, getAllWebviewWindows });

