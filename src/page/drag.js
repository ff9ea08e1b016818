// Window dragging from regions the page marks with data-shell-drag-region: a press starts a drag,
// a double press toggles maximise. Controls inside a region keep working unless marked themselves.
(function () {
  const osName = __TEMPLATE_os_name__;
  const attribute = 'data-shell-drag-region';
  const clickableTags = ['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY'];
  const clickableRoles = ['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option'];

  function isClickable(element) {
    if (clickableTags.includes(element.tagName)) {
      return true;
    }
    const editable = element.getAttribute('contenteditable');
    if (editable !== null && editable !== 'false') {
      return true;
    }
    const tabindex = element.getAttribute('tabindex');
    if (tabindex !== null && tabindex !== '-1') {
      return true;
    }
    return clickableRoles.includes(element.getAttribute('role'));
  }

  // The nearest element that says anything decides: a marking, or a control that wants the press.
  function isDragRegion(event) {
    for (const node of event.composedPath()) {
      if (!(node instanceof HTMLElement)) {
        continue;
      }
      const value = node.getAttribute(attribute);
      if (value === 'false') {
        return false;
      }
      if (value === 'deep') {
        return true;
      }
      if (value === '' || value === 'true') {
        return node === event.target;
      }
      if (value === null && isClickable(node)) {
        return false;
      }
    }
    return false;
  }

  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !isDragRegion(event)) {
      return;
    }
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.detail === 2) {
      // macOS maximises on a title-bar double click by itself.
      if (osName !== 'macos') {
        window.__SHELL_INTERNALS__.invoke('plugin:window|internal_toggle_maximize');
      }
    } else {
      window.__SHELL_INTERNALS__.invoke('plugin:window|start_dragging');
    }
  });
})();
