// Links meant to leave the application (a _blank target, or Ctrl/Shift held) go to the system's
// handler instead of replacing the page. Other links, and other schemes, stay with the webview.
(function () {
  const externalProtocols = ['http:', 'https:', 'mailto:', 'tel:'];

  function linkOf(event) {
    for (const node of event.composedPath()) {
      if (typeof node.nodeName === 'string' && node.nodeName.toUpperCase() === 'A') {
        return node;
      }
    }
    return null;
  }

  // SVG links carry their attributes as animated strings.
  function textOf(value) {
    return typeof value === 'string' ? value : value && value.baseVal;
  }

  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
      return;
    }
    const link = linkOf(event);
    const href = link && link.getAttribute && link.getAttribute('href');
    if (!href) {
      return;
    }
    if (textOf(link.target) !== '_blank' && !event.ctrlKey && !event.shiftKey) {
      return;
    }
    let url;
    try {
      url = new URL(href, document.baseURI);
    } catch (_) {
      return;
    }
    if (!externalProtocols.includes(url.protocol)) {
      return;
    }
    event.preventDefault();
    window.__SHELL_INTERNALS__.invoke('plugin:opener|open_url', { url });
  });
})();
