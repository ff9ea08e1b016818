  window.__SHELL__ = {
    app,
    core,
    dpi,
    event,
    image,
    menu,
    mocks,
    path,
    tray,
    webview,
    webviewWindow,
    window: windowModule,
  };
})();
