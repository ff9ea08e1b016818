  // ---- core

  // A callback the native side may run many times; messages are handed on in index order.
  class Channel {
    #onmessage = () => {};
    #nextIndex = 0;
    #pending = new Map();
    #endIndex = null;

    constructor(onmessage) {
      if (onmessage) {
        this.#onmessage = onmessage;
      }
      this.id = transformCallback((envelope) => this.#receive(envelope));
    }

    #receive(envelope) {
      if (envelope && envelope.end === true) {
        if (envelope.index === this.#nextIndex) {
          this.#close();
        } else {
          this.#endIndex = envelope.index;
        }
        return;
      }
      if (envelope.index !== this.#nextIndex) {
        this.#pending.set(envelope.index, envelope.message);
        return;
      }
      this.#onmessage(envelope.message);
      this.#nextIndex += 1;
      while (this.#pending.has(this.#nextIndex)) {
        const message = this.#pending.get(this.#nextIndex);
        this.#pending.delete(this.#nextIndex);
        this.#onmessage(message);
        this.#nextIndex += 1;
      }
      if (this.#endIndex === this.#nextIndex) {
        this.#close();
      }
    }

    #close() {
      internals.unregisterCallback(this.id);
    }

    set onmessage(handler) {
      this.#onmessage = handler;
    }

    get onmessage() {
      return this.#onmessage;
    }

    [SERIALIZE_TO_IPC_FN]() {
      return `__CHANNEL__:${this.id}`;
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]();
    }
  }

  class PluginListener {
    constructor(plugin, event, channelId) {
      this.plugin = plugin;
      this.event = event;
      this.channelId = channelId;
    }

    unregister() {
      return invoke(`plugin:${this.plugin}|remove_listener`, { event: this.event, channelId: this.channelId });
    }
  }

  async function addPluginListener(plugin, event, callback) {
    const handler = new Channel(callback);
    await invoke(`plugin:${plugin}|register_listener`, { event, handler });
    return new PluginListener(plugin, event, handler.id);
  }

  function checkPermissions(plugin) {
    return invoke(`plugin:${plugin}|check_permissions`);
  }

  function requestPermissions(plugin) {
    return invoke(`plugin:${plugin}|request_permissions`);
  }

  // An object the native side keeps for the page, named by its resource id.
  class Resource {
    #rid;

    constructor(rid) {
      this.#rid = rid;
    }

    get rid() {
      return this.#rid;
    }

    close() {
      return invoke('plugin:resources|close', { rid: this.rid });
    }
  }

  function isShell() {
    return !!window.isShell;
  }

  const core = Object.freeze({
    invoke,
    transformCallback,
    convertFileSrc,
    Channel,
    PluginListener,
    addPluginListener,
    Resource,
    SERIALIZE_TO_IPC_FN,
    checkPermissions,
    requestPermissions,
    isShell,
  });

