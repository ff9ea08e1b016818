  // ---- window

  function monitor(m) {
    return m
      ? {
          name: m.name,
          scaleFactor: m.scaleFactor,
          position: physicalPosition(m.position),
          size: physicalSize(m.size),
          workArea: { position: physicalPosition(m.workArea.position), size: physicalSize(m.workArea.size) },
        }
      : null;
  }

  class CloseRequestedEvent {
    #prevented = false;
    #onPrevent;
    constructor(eventData, onPrevent) {
      this.event = eventData.event;
      this.id = eventData.id;
      this.#onPrevent = onPrevent;
    }
    preventDefault() {
      if (!this.#prevented && this.#onPrevent) {
        this.#onPrevent();
      }
      this.#prevented = true;
    }
    isPreventDefault() {
      return this.#prevented;
    }
  }

  // Listening and emitting scoped to one window or webview.
  class Scoped {
    constructor(label) {
      this.label = label;
    }
    listen(event, handler) {
      return listen(event, handler, { target: this.listenerTarget() });
    }
    once(event, handler) {
      return once(event, handler, { target: this.listenerTarget() });
    }
    emit(event, payload) {
      return emit(event, payload);
    }
    emitTo(target, event, payload) {
      return emitTo(target, event, payload);
    }
  }

  const windowQuery = (command, wrap = (v) => v) =>
    async function () {
      return wrap(await invoke(`plugin:window|${command}`, { label: this.label }));
    };
  const windowAction = (command, argument) =>
    function (value) {
      const args = { label: this.label };
      if (argument) {
        args[argument] = value;
      }
      return invoke(`plugin:window|${command}`, args);
    };

  class Window extends Scoped {
    constructor(label) {
      super(label);
    }
    listenerTarget() {
      return { kind: 'Window', label: this.label };
    }
    static getCurrent() {
      return getCurrentWindow();
    }
    static getAll() {
      return getAllWindows();
    }
    static async getByLabel(label) {
      return (await getAllWindows()).find((w) => w.label === label) || null;
    }

    async onResized(handler) {
      return this.listen(ShellEvent.WINDOW_RESIZED, (e) => handler(Object.assign({}, e, { payload: physicalSize(e.payload) })));
    }
    async onMoved(handler) {
      return this.listen(ShellEvent.WINDOW_MOVED, (e) => handler(Object.assign({}, e, { payload: physicalPosition(e.payload) })));
    }
    async onCloseRequested(handler) {
      // The native side keeps the window open while someone listens; closing is then up to us.
      // A prevented close is reported at once: a request left unanswered for a few seconds, or
      // asked again meanwhile, closes the window anyway.
      return this.listen(ShellEvent.WINDOW_CLOSE_REQUESTED, async (e) => {
        const request = new CloseRequestedEvent(e, () =>
          invoke('plugin:window|internal_close_prevented', { label: this.label }).catch(() => {}));
        await handler(request);
        if (!request.isPreventDefault()) {
          await this.destroy();
        }
      });
    }
    async onFocusChanged(handler) {
      const focus = await this.listen(ShellEvent.WINDOW_FOCUS, (e) => handler(Object.assign({}, e, { payload: true })));
      const blur = await this.listen(ShellEvent.WINDOW_BLUR, (e) => handler(Object.assign({}, e, { payload: false })));
      return () => Promise.all([focus(), blur()]);
    }
    onScaleChanged(handler) {
      return this.listen(ShellEvent.WINDOW_SCALE_FACTOR_CHANGED, handler);
    }
    onThemeChanged(handler) {
      return this.listen(ShellEvent.WINDOW_THEME_CHANGED, handler);
    }
    onDragDropEvent(handler) {
      return onDragDrop(this, handler);
    }
  }

  const windowQueries = {
    scaleFactor: windowQuery('scale_factor'),
    innerPosition: windowQuery('inner_position', physicalPosition),
    outerPosition: windowQuery('outer_position', physicalPosition),
    innerSize: windowQuery('inner_size', physicalSize),
    outerSize: windowQuery('outer_size', physicalSize),
    isFullscreen: windowQuery('is_fullscreen'),
    isMinimized: windowQuery('is_minimized'),
    isMaximized: windowQuery('is_maximized'),
    isFocused: windowQuery('is_focused'),
    isDecorated: windowQuery('is_decorated'),
    isResizable: windowQuery('is_resizable'),
    isMaximizable: windowQuery('is_maximizable'),
    isMinimizable: windowQuery('is_minimizable'),
    isClosable: windowQuery('is_closable'),
    isVisible: windowQuery('is_visible'),
    isEnabled: windowQuery('is_enabled'),
    isAlwaysOnTop: windowQuery('is_always_on_top'),
    title: windowQuery('title'),
    theme: windowQuery('theme'),
    activityName: windowQuery('activity_name'),
    sceneIdentifier: windowQuery('scene_identifier'),
    center: windowAction('center'),
    close: windowAction('close'),
    destroy: windowAction('destroy'),
    hide: windowAction('hide'),
    show: windowAction('show'),
    maximize: windowAction('maximize'),
    unmaximize: windowAction('unmaximize'),
    toggleMaximize: windowAction('toggle_maximize'),
    minimize: windowAction('minimize'),
    unminimize: windowAction('unminimize'),
    startDragging: windowAction('start_dragging'),
    setFocus: windowAction('set_focus'),
    setTitle: windowAction('set_title', 'value'),
    setResizable: windowAction('set_resizable', 'value'),
    setMaximizable: windowAction('set_maximizable', 'value'),
    setMinimizable: windowAction('set_minimizable', 'value'),
    setClosable: windowAction('set_closable', 'value'),
    setDecorations: windowAction('set_decorations', 'value'),
    setShadow: windowAction('set_shadow', 'value'),
    setAlwaysOnTop: windowAction('set_always_on_top', 'value'),
    setAlwaysOnBottom: windowAction('set_always_on_bottom', 'value'),
    setContentProtected: windowAction('set_content_protected', 'value'),
    setFullscreen: windowAction('set_fullscreen', 'value'),
    setSkipTaskbar: windowAction('set_skip_taskbar', 'value'),
    setEnabled: windowAction('set_enabled', 'value'),
    setFocusable: windowAction('set_focusable', 'value'),
    setTheme: windowAction('set_theme', 'value'),
    setCursorVisible: windowAction('set_cursor_visible', 'value'),
    setCursorGrab: windowAction('set_cursor_grab', 'value'),
    setCursorIcon: windowAction('set_cursor_icon', 'value'),
    setIgnoreCursorEvents: windowAction('set_ignore_cursor_events', 'value'),
    setVisibleOnAllWorkspaces: windowAction('set_visible_on_all_workspaces', 'value'),
    setBadgeCount: windowAction('set_badge_count', 'value'),
    setBadgeLabel: windowAction('set_badge_label', 'value'),
    setProgressBar: windowAction('set_progress_bar', 'value'),
    requestUserAttention: windowAction('request_user_attention', 'value'),
  };
  Object.assign(Window.prototype, windowQueries);
  Object.assign(Window.prototype, {
    setSize(size) {
      return invoke('plugin:window|set_size', { label: this.label, value: asSize(size) });
    },
    setMinSize(size) {
      return invoke('plugin:window|set_min_size', { label: this.label, value: size ? asSize(size) : null });
    },
    setMaxSize(size) {
      return invoke('plugin:window|set_max_size', { label: this.label, value: size ? asSize(size) : null });
    },
    setPosition(position) {
      return invoke('plugin:window|set_position', { label: this.label, value: asPosition(position) });
    },
    setCursorPosition(position) {
      return invoke('plugin:window|set_cursor_position', { label: this.label, value: asPosition(position) });
    },
    setIcon(icon) {
      return invoke('plugin:window|set_icon', { label: this.label, value: transformImage(icon) });
    },
  });

  function getCurrentWindow() {
    return new Window(currentWindowLabel());
  }

  async function getAllWindows() {
    if (mocked.windows) {
      return mocked.windows.all.map((label) => new Window(label));
    }
    return (await invoke('plugin:window|get_all_windows')).map((label) => new Window(label));
  }

  const windowModule = Object.freeze({
    Window,
    CloseRequestedEvent,
    getCurrentWindow,
    getAllWindows,
    currentMonitor: async () => monitor(await invoke('plugin:window|current_monitor')),
    primaryMonitor: async () => monitor(await invoke('plugin:window|primary_monitor')),
    availableMonitors: async () => (await invoke('plugin:window|available_monitors')).map(monitor),
    monitorFromPoint: async (x, y) => monitor(await invoke('plugin:window|monitor_from_point', { x, y })),
    cursorPosition: async () => physicalPosition(await invoke('plugin:window|cursor_position')),
  });

  // File drops arrive as four events; the handler sees them as one stream with a `type`.
  async function onDragDrop(scope, handler) {
    const relay = (type) => (e) =>
      handler(Object.assign({}, e, {
        payload: Object.assign({ type }, e.payload, e.payload && e.payload.position
          ? { position: physicalPosition(e.payload.position) }
          : {}),
      }));
    const stops = await Promise.all([
      scope.listen(ShellEvent.DRAG_ENTER, relay('enter')),
      scope.listen(ShellEvent.DRAG_OVER, relay('over')),
      scope.listen(ShellEvent.DRAG_DROP, relay('drop')),
      scope.listen(ShellEvent.DRAG_LEAVE, relay('leave')),
    ]);
    return () => Promise.all(stops.map((stop) => stop()));
  }

