// Event dispatch: the native side calls this with an event and the ids of the listeners it is for.
// Ids whose registry entry is gone (unlistened, or from an earlier document) are skipped. The
// built-ins are taken before any page script can replace them.
(function () {
  'use strict';
  const hasOwn = Object.hasOwn;
  const internals = window.__SHELL_INTERNALS__;
  Object.defineProperty(window, '__internal_unstable_listeners_function_id__', {
    value: function (eventData, ids) {
      const registry = window['__internal_unstable_listeners_object_id__'];
      if (!registry || !hasOwn(registry, eventData.event)) {
        return;
      }
      const listeners = registry[eventData.event];
      for (let i = 0; i < ids.length; i++) {
        const id = ids[i];
        if (!hasOwn(listeners, id)) {
          continue;
        }
        eventData.id = id;
        internals.runCallback(listeners[id].handlerId, eventData);
      }
    },
  });
})();
