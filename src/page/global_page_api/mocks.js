  // ---- mocks

  const mocks = Object.freeze({
    // `handler(cmd, args, options)` answers every call the page API makes, instead of the bridge.
    mockIPC(handler) {
      mocked.ipc = handler;
    },
    mockWindows(current, ...others) {
      mocked.windows = { current, all: [current, ...others] };
    },
    mockConvertFileSrc(osName) {
      mocked.osName = osName;
    },
    clearMocks() {
      mocked.ipc = null;
      mocked.windows = null;
      mocked.osName = null;
    },
  });

