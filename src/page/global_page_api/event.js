  // ---- event

  const ShellEvent = Object.freeze({
    WINDOW_RESIZED: 'shell://resize',
    WINDOW_MOVED: 'shell://move',
    WINDOW_CLOSE_REQUESTED: 'shell://close-requested',
    WINDOW_DESTROYED: 'shell://destroyed',
    WINDOW_FOCUS: 'shell://focus',
    WINDOW_BLUR: 'shell://blur',
    WINDOW_SCALE_FACTOR_CHANGED: 'shell://scale-change',
    WINDOW_THEME_CHANGED: 'shell://theme-changed',
    WINDOW_CREATED: 'shell://window-created',
    WEBVIEW_CREATED: 'shell://webview-created',
    DRAG_ENTER: 'shell://drag-enter',
    DRAG_OVER: 'shell://drag-over',
    DRAG_DROP: 'shell://drag-drop',
    DRAG_LEAVE: 'shell://drag-leave',
  });

  // A plain label addresses every listener under that label; nothing addresses all listeners.
  function eventTarget(target) {
    if (typeof target === 'string') {
      return { kind: 'AnyLabel', label: target };
    }
    return target || { kind: 'Any' };
  }

  async function unlisten(event, eventId) {
    window.__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId);
    await invoke('plugin:event|unlisten', { event, eventId });
  }

  async function listen(event, handler, options) {
    const target = eventTarget(options && options.target);
    const handlerId = transformCallback(handler);
    const eventId = await invoke('plugin:event|listen', { event, target, handler: handlerId });
    return () => unlisten(event, eventId);
  }

  function once(event, handler, options) {
    return listen(
      event,
      (eventData) => {
        unlisten(event, eventData.id).catch(() => {});
        handler(eventData);
      },
      options);
  }

  async function emit(event, payload) {
    await invoke('plugin:event|emit', { event, payload });
  }

  async function emitTo(target, event, payload) {
    await invoke('plugin:event|emit_to', { target: eventTarget(target), event, payload });
  }

  const event = Object.freeze({ ShellEvent, listen, once, emit, emitTo });

