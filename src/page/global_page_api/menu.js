  // ---- menu

  const ItemKind = Object.freeze({
    Menu: 'Menu',
    MenuItem: 'MenuItem',
    Predefined: 'Predefined',
    Submenu: 'Submenu',
    Check: 'Check',
    Icon: 'Icon',
  });

  // A reference the native side understands: [rid, kind].
  function itemReference(item) {
    return [item.rid, item.kind];
  }

  // Child items are references to existing items or descriptions of new ones.
  function itemDescription(options, handler) {
    const description = Object.assign({}, options);
    delete description.action;
    if (options.items) {
      description.items = options.items.map((i) => (i instanceof MenuItemBase ? itemReference(i) : childDescription(i)));
    }
    if ('icon' in options) {
      description.icon = transformImage(options.icon);
    }
    if (handler) {
      description.handler = handler;
    }
    return description;
  }

  // An item described inline gets a channel of its own when it has an action, so choosing it runs
  // that action; without one it reports on the channel of the item it was described in.
  function childDescription(options) {
    const description = itemDescription(options);
    if (typeof options.action === 'function') {
      description.handler = new Channel(options.action);
    }
    return description;
  }

  async function newMenuItem(kind, options) {
    const handler = new Channel();
    if (options && options.action) {
      handler.onmessage = options.action;
    }
    return invoke('plugin:menu|new', { kind, options: options ? itemDescription(options) : null, handler });
  }

  // Items the native side describes as [rid, id, kind].
  function itemFromDescription([rid, id, kind]) {
    const types = { Menu, MenuItem, Predefined: PredefinedMenuItem, Submenu, Check: CheckMenuItem, Icon: IconMenuItem };
    return new types[kind](rid, id);
  }

  class MenuItemBase extends Resource {
    #id;
    #kind;

    constructor(rid, id, kind) {
      super(rid);
      this.#id = id;
      this.#kind = kind;
    }
    get id() {
      return this.#id;
    }
    get kind() {
      return this.#kind;
    }
  }

  const withText = (Base) =>
    class extends Base {
      text() {
        return invoke('plugin:menu|text', { rid: this.rid, kind: this.kind });
      }
      setText(text) {
        return invoke('plugin:menu|set_text', { rid: this.rid, kind: this.kind, text });
      }
    };

  const withEnabled = (Base) =>
    class extends Base {
      isEnabled() {
        return invoke('plugin:menu|is_enabled', { rid: this.rid, kind: this.kind });
      }
      setEnabled(enabled) {
        return invoke('plugin:menu|set_enabled', { rid: this.rid, kind: this.kind, enabled });
      }
    };

  const withAccelerator = (Base) =>
    class extends Base {
      setAccelerator(accelerator) {
        return invoke('plugin:menu|set_accelerator', { rid: this.rid, kind: this.kind, accelerator });
      }
    };

  const withIcon = (Base) =>
    class extends Base {
      setIcon(icon) {
        return invoke('plugin:menu|set_icon', { rid: this.rid, kind: this.kind, icon: transformImage(icon) });
      }
    };

  const withItems = (Base) =>
    class extends Base {
      append(items) {
        return invoke('plugin:menu|append', { rid: this.rid, kind: this.kind, items: toReferences(items) });
      }
      prepend(items) {
        return invoke('plugin:menu|prepend', { rid: this.rid, kind: this.kind, items: toReferences(items) });
      }
      insert(items, position) {
        return invoke('plugin:menu|insert', { rid: this.rid, kind: this.kind, items: toReferences(items), position });
      }
      remove(item) {
        return invoke('plugin:menu|remove', { rid: this.rid, kind: this.kind, item: itemReference(item) });
      }
      async removeAt(position) {
        const removed = await invoke('plugin:menu|remove_at', { rid: this.rid, kind: this.kind, position });
        return removed ? itemFromDescription(removed) : null;
      }
      async items() {
        const items = await invoke('plugin:menu|items', { rid: this.rid, kind: this.kind });
        return items.map(itemFromDescription);
      }
      async get(id) {
        const item = await invoke('plugin:menu|get', { rid: this.rid, kind: this.kind, id });
        return item ? itemFromDescription(item) : null;
      }
      popup(at, window) {
        return invoke('plugin:menu|popup', {
          rid: this.rid,
          kind: this.kind,
          window: window ? window.label : null,
          at: at ? asPosition(at) : null,
        });
      }
    };

  function toReferences(items) {
    return (Array.isArray(items) ? items : [items]).map(itemReference);
  }

  function previousMenu(reply) {
    return reply ? new Menu(reply[0], reply[1]) : null;
  }

  class Menu extends withItems(MenuItemBase) {
    constructor(rid, id) {
      super(rid, id, ItemKind.Menu);
    }
    static async new(options) {
      const [rid, id] = await newMenuItem(ItemKind.Menu, options);
      return new Menu(rid, id);
    }
    static async default() {
      const [rid, id] = await invoke('plugin:menu|create_default');
      return new Menu(rid, id);
    }
    async setAsAppMenu() {
      return previousMenu(await invoke('plugin:menu|set_as_app_menu', { rid: this.rid }));
    }
    async setAsWindowMenu(window) {
      return previousMenu(
        await invoke('plugin:menu|set_as_window_menu', { rid: this.rid, window: window ? window.label : null }));
    }
  }

  class Submenu extends withIcon(withEnabled(withText(withItems(MenuItemBase)))) {
    constructor(rid, id) {
      super(rid, id, ItemKind.Submenu);
    }
    static async new(options) {
      const [rid, id] = await newMenuItem(ItemKind.Submenu, options);
      return new Submenu(rid, id);
    }
    setAsWindowsMenuForNSApp() {
      return invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid });
    }
    setAsHelpMenuForNSApp() {
      return invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid });
    }
  }

  class MenuItem extends withAccelerator(withEnabled(withText(MenuItemBase))) {
    constructor(rid, id) {
      super(rid, id, ItemKind.MenuItem);
    }
    static async new(options) {
      const [rid, id] = await newMenuItem(ItemKind.MenuItem, options);
      return new MenuItem(rid, id);
    }
  }

  class CheckMenuItem extends withAccelerator(withEnabled(withText(MenuItemBase))) {
    constructor(rid, id) {
      super(rid, id, ItemKind.Check);
    }
    static async new(options) {
      const [rid, id] = await newMenuItem(ItemKind.Check, options);
      return new CheckMenuItem(rid, id);
    }
    isChecked() {
      return invoke('plugin:menu|is_checked', { rid: this.rid });
    }
    setChecked(checked) {
      return invoke('plugin:menu|set_checked', { rid: this.rid, checked });
    }
  }

  class IconMenuItem extends withIcon(withAccelerator(withEnabled(withText(MenuItemBase)))) {
    constructor(rid, id) {
      super(rid, id, ItemKind.Icon);
    }
    static async new(options) {
      const [rid, id] = await newMenuItem(ItemKind.Icon, options);
      return new IconMenuItem(rid, id);
    }
  }

  class PredefinedMenuItem extends withText(MenuItemBase) {
    constructor(rid, id) {
      super(rid, id, ItemKind.Predefined);
    }
    static async new(options) {
      const description = Object.assign({}, options);
      if (description.item && typeof description.item === 'object' && description.item.About) {
        const about = Object.assign({}, description.item.About);
        if ('icon' in about) {
          about.icon = transformImage(about.icon);
        }
        description.item = { About: about };
      }
      const [rid, id] = await newMenuItem(ItemKind.Predefined, description);
      return new PredefinedMenuItem(rid, id);
    }
  }

  const menu = Object.freeze({
    ItemKind,
    Menu,
    Submenu,
    MenuItem,
    CheckMenuItem,
    IconMenuItem,
    PredefinedMenuItem,
  });

