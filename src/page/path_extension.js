// The platform's path separator and list delimiter, for the page API's path module.
(function () {
  Object.defineProperty(window.__SHELL_INTERNALS__.plugins, 'path', {
    value: { sep: __TEMPLATE_sep__, delimiter: __TEMPLATE_delimiter__ },
  });
})();
