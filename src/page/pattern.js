// The call pattern, frozen all the way down so the page can inspect it but never change it.
(function () {
  function deepFreeze(object) {
    for (const name of Reflect.ownKeys(object)) {
      const value = object[name];
      if (value !== null && (typeof value === 'object' || typeof value === 'function')) {
        deepFreeze(value);
      }
    }
    return Object.freeze(object);
  }
  Object.defineProperty(window.__SHELL_INTERNALS__, '__SHELL_PATTERN__', { value: deepFreeze(__TEMPLATE_pattern__) });
})();
