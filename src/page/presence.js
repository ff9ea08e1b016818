// Tells the page it runs inside the desktop shell, and gives later scripts their bridge object.
(function () {
  Object.defineProperty(window, 'isShell', { value: true });
  if (!('__SHELL_INTERNALS__' in window)) {
    Object.defineProperty(window, '__SHELL_INTERNALS__', { value: { plugins: {} } });
  }
})();
