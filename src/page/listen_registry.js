// Evaluated by the native side for each listen: records the listener in the page's registry, which
// the dispatch function reads. Objects without a prototype, so event names such as "constructor"
// cannot collide with inherited members, and descriptors without one, so a `get` or `set` the page
// put on Object.prototype cannot turn them into accessors.
(function () {
  const registryName = '__internal_unstable_listeners_object_id__';
  const hasOwn = Object.prototype.hasOwnProperty;
  const event = __TEMPLATE_event__;
  if (!hasOwn.call(window, registryName)) {
    Object.defineProperty(window, registryName, { __proto__: null, value: Object.create(null) });
  }
  const registry = window[registryName];
  if (!hasOwn.call(registry, event)) {
    Object.defineProperty(registry, event, { __proto__: null, value: Object.create(null) });
  }
  Object.defineProperty(registry[event], __TEMPLATE_event_id__, {
    __proto__: null,
    value: { target: __TEMPLATE_target__, handlerId: __TEMPLATE_handler_id__ },
    configurable: true,
  });
})();
