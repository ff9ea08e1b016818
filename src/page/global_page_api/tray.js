  // ---- tray

  class TrayIcon extends Resource {
    constructor(rid, id) {
      super(rid);
      this.id = id;
    }
    static async new(options = {}) {
      const handler = new Channel();
      if (options.action) {
        handler.onmessage = options.action;
      }
      const sent = Object.assign({}, options);
      delete sent.action;
      if ('icon' in sent) {
        sent.icon = transformImage(sent.icon);
      }
      if (sent.menu) {
        sent.menu = [sent.menu.rid, sent.menu.kind];
      }
      const [rid, id] = await invoke('plugin:tray|new', { options: sent, handler });
      return new TrayIcon(rid, id);
    }
    static async getById(id) {
      const rid = await invoke('plugin:tray|get_by_id', { id });
      return rid === null || rid === undefined ? null : new TrayIcon(rid, id);
    }
    static removeById(id) {
      return invoke('plugin:tray|remove_by_id', { id });
    }
    setIcon(icon) {
      return invoke('plugin:tray|set_icon', { rid: this.rid, icon: transformImage(icon) });
    }
    setMenu(menu) {
      return invoke('plugin:tray|set_menu', { rid: this.rid, menu: menu ? [menu.rid, menu.kind] : null });
    }
    setTooltip(tooltip) {
      return invoke('plugin:tray|set_tooltip', { rid: this.rid, tooltip });
    }
    setTitle(title) {
      return invoke('plugin:tray|set_title', { rid: this.rid, title });
    }
    setVisible(visible) {
      return invoke('plugin:tray|set_visible', { rid: this.rid, visible });
    }
    setTempDirPath(path) {
      return invoke('plugin:tray|set_temp_dir_path', { rid: this.rid, path });
    }
    setIconAsTemplate(asTemplate) {
      return invoke('plugin:tray|set_icon_as_template', { rid: this.rid, asTemplate });
    }
    setIconWithAsTemplate(icon, asTemplate) {
      return invoke('plugin:tray|set_icon_with_as_template', { rid: this.rid, icon: transformImage(icon), asTemplate });
    }
    setShowMenuOnLeftClick(onLeft) {
      return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft });
    }
  }

  const tray = Object.freeze({ TrayIcon });

