// Event dispatch: the native side calls this with an event and the ids of the listeners it is for.
// Ids whose registry entry is gone (unlistened, or from an earlier document) are skipped.
(function () {
  const hasOwn = Object.prototype.hasOwnProperty;
  Object.defineProperty(window, '__internal_unstable_listeners_function_id__', {
    value: function (eventData, ids) {
      const registry = window['__internal_unstable_listeners_object_id__'];
      if (!registry || !hasOwn.call(registry, eventData.event)) {
        return;
      }
      const listeners = registry[eventData.event];
      for (const id of ids) {
        if (!hasOwn.call(listeners, id)) {
          continue;
        }
        eventData.id = id;
        window.__SHELL_INTERNALS__.runCallback(listeners[id].handlerId, eventData);
      }
    },
  });
})();
