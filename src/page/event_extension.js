// The page-side half of un-listening, used by the page API before it tells the native side.
(function () {
  Object.defineProperty(window, '__SHELL_EVENT_PLUGIN_INTERNALS__', {
    value: Object.freeze({ unregisterListener: __RAW_unregister_listener_function__ }),
  });
})();
