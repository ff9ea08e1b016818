// The page's side of a call: callback registration, the call itself, and custom-scheme addresses.
(function () {
  const osName = __TEMPLATE_os_name__;
  const protocolScheme = __TEMPLATE_protocol_scheme__;
  const internals = window.__SHELL_INTERNALS__;
  const callbacks = new Map();

  function define(name, value) {
    Object.defineProperty(internals, name, { value });
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encodeURIComponent(filePath);
    return osName === 'windows' || osName === 'android'
      ? `${protocolScheme}://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`;
  }

  function transformCallback(callback, once = false) {
    const id = window.crypto.getRandomValues(new Uint32Array(1))[0];
    callbacks.set(id, (data) => {
      if (once) {
        unregisterCallback(id);
      }
      return callback && callback(data);
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(
        `[VELOMARCH] Couldn't find callback id ${id}. This happens when the page was reloaded while a native ` +
        'operation was still running.');
    }
  }

  // Calls made before the call function exists wait here, and go out in order once it appears.
  const queue = [];
  let waitTimer = null;

  function flushQueue() {
    while (queue.length > 0) {
      internals.ipc(queue.shift());
    }
  }

  function send(message) {
    if (internals.ipc) {
      flushQueue();
      internals.ipc(message);
      return;
    }
    queue.push(message);
    if (waitTimer === null) {
      waitTimer = setInterval(() => {
        if (internals.ipc) {
          clearInterval(waitTimer);
          waitTimer = null;
          flushQueue();
        }
      }, 50);
    }
  }

  function invoke(cmd, args = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = transformCallback((result) => {
        resolve(result);
        unregisterCallback(error);
      }, true);
      const error = transformCallback((failure) => {
        reject(failure);
        unregisterCallback(callback);
      }, true);
      send({ cmd, callback, error, payload: args, options });
    });
  }

  define('convertFileSrc', convertFileSrc);
  define('transformCallback', transformCallback);
  define('unregisterCallback', unregisterCallback);
  define('runCallback', runCallback);
  define('callbacks', callbacks);
  define('invoke', invoke);
})();
