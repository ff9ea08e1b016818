function (event, eventId) {
  // Only the handler callback goes; the registry entry stays, and dispatch skips it once the native
  // side stops sending its id.
  const registry = window['__internal_unstable_listeners_object_id__'];
  const hasOwn = Object.prototype.hasOwnProperty;
  if (!registry || !hasOwn.call(registry, event)) {
    return;
  }
  const listeners = registry[event];
  if (hasOwn.call(listeners, eventId)) {
    window.__SHELL_INTERNALS__.unregisterCallback(listeners[eventId].handlerId);
  }
}
