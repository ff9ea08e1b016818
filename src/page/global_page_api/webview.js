  // ---- webview

  const webviewQuery = (command, wrap = (v) => v) =>
    async function () {
      return wrap(await invoke(`plugin:webview|${command}`, { label: this.label }));
    };

  const webviewMethods = {
    position: webviewQuery('webview_position', physicalPosition),
    size: webviewQuery('webview_size', physicalSize),
    close: webviewQuery('webview_close'),
    show: webviewQuery('webview_show'),
    hide: webviewQuery('webview_hide'),
    setFocus: webviewQuery('set_webview_focus'),
    print: webviewQuery('print'),
    clearAllBrowsingData: webviewQuery('clear_all_browsing_data'),
    internalToggleDevtools: webviewQuery('internal_toggle_devtools'),
    setSize(size) {
      return invoke('plugin:webview|set_webview_size', { label: this.label, value: asSize(size) });
    },
    setPosition(position) {
      return invoke('plugin:webview|set_webview_position', { label: this.label, value: asPosition(position) });
    },
    setZoom(value) {
      return invoke('plugin:webview|set_webview_zoom', { label: this.label, value });
    },
    setAutoResize(autoResize) {
      return invoke('plugin:webview|set_webview_auto_resize', { label: this.label, value: autoResize });
    },
    setBackgroundColor(color) {
      return invoke('plugin:webview|set_webview_background_color', { label: this.label, color });
    },
    reparent(window) {
      return invoke('plugin:webview|reparent', {
        label: this.label,
        window: typeof window === 'string' ? window : window.label,
      });
    },
  };

  class Webview extends Scoped {
    constructor(window, label) {
      super(label);
      this.window = window;
    }
    listenerTarget() {
      return { kind: 'Webview', label: this.label };
    }
    static getCurrent() {
      return getCurrentWebview();
    }
    static getAll() {
      return getAllWebviews();
    }
    onDragDropEvent(handler) {
      return onDragDrop(this, handler);
    }
  }
  Object.assign(Webview.prototype, webviewMethods);

  function getCurrentWebview() {
    return new Webview(getCurrentWindow(), currentWebviewLabel());
  }

  async function getAllWebviews() {
    if (mocked.windows) {
      return mocked.windows.all.map((label) => new Webview(new Window(label), label));
    }
    const webviews = await invoke('plugin:webview|get_all_webviews');
    return webviews.map((w) => new Webview(new Window(w.windowLabel), w.label));
  }

  const webview = Object.freeze({ Webview, getCurrentWebview, getAllWebviews });

