  // ---- app

  const BundleType = Object.freeze({ Deb: 'deb', Rpm: 'rpm', AppImage: 'appimage', Msi: 'msi', Nsis: 'nsis' });

  const app = Object.freeze({
    BundleType,
    getVersion: () => invoke('plugin:app|version'),
    getName: () => invoke('plugin:app|name'),
    getIdentifier: () => invoke('plugin:app|identifier'),
    getShellVersion: () => invoke('plugin:app|shell_version'),
    getBundleType: () => invoke('plugin:app|bundle_type'),
    supportsMultipleWindows: () => invoke('plugin:app|supports_multiple_windows'),
    show: () => invoke('plugin:app|app_show'),
    hide: () => invoke('plugin:app|app_hide'),
    setTheme: (theme) => invoke('plugin:app|set_app_theme', { theme }),
    setDockVisibility: (visible) => invoke('plugin:app|set_dock_visibility', { visible }),
    fetchDataStoreIdentifiers: () => invoke('plugin:app|fetch_data_store_identifiers'),
    removeDataStore: (uuid) => invoke('plugin:app|remove_data_store', { uuid }),
    defaultWindowIcon: async () => {
      const rid = await invoke('plugin:app|default_window_icon');
      return rid === null || rid === undefined ? null : new Image(rid);
    },
    onBackButtonPress: (handler) => addPluginListener('app', 'back-button', handler),
  });

