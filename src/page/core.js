// The page's side of a call: callback registration, the call itself, and custom-scheme addresses.
// The built-ins are taken before any page script runs, so a page that replaces them (or puts its
// own members on the callback map) cannot redirect calls or replies.
(function () {
  'use strict';
  const osName = __TEMPLATE_os_name__;
  const protocolScheme = __TEMPLATE_protocol_scheme__;
  const internals = window.__SHELL_INTERNALS__;
  const reflectApply = Reflect.apply;
  const uncurry = (fn) => (self, a, b) => reflectApply(fn, self, [a, b]);
  const mapGet = uncurry(Map.prototype.get);
  const mapSet = uncurry(Map.prototype.set);
  const mapDelete = uncurry(Map.prototype.delete);
  const getRandomValues = uncurry(Crypto.prototype.getRandomValues);
  const crypto = window.crypto;
  const encode = encodeURIComponent;
  const startInterval = setInterval;
  const stopInterval = clearInterval;
  const consoleWarn = console.warn;
  const PromiseConstructor = Promise;
  const Uint32 = Uint32Array;
  const arrayPush = Array.prototype.push;
  const queuePush = (list, item) => reflectApply(arrayPush, list, [item]);
  const queueShift = uncurry(Array.prototype.shift);
  const callbacks = new Map();

  function define(name, value) {
    Object.defineProperty(internals, name, { value });
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    const path = encode(filePath);
    return osName === 'windows' || osName === 'android'
      ? `${protocolScheme}://${protocol}.localhost/${path}`
      : `${protocol}://localhost/${path}`;
  }

  // Ids are drawn from the system's generator a batch at a time: one draw per id cost more than
  // the rest of a call's page side together.
  const randomIds = new Uint32(256);
  let unusedIds = 0;

  function randomId() {
    if (unusedIds === 0) {
      getRandomValues(crypto, randomIds);
      unusedIds = randomIds.length;
    }
    unusedIds -= 1;
    return randomIds[unusedIds];
  }

  function transformCallback(callback, once = false) {
    const id = randomId();
    mapSet(callbacks, id, (data) => {
      if (once) {
        unregisterCallback(id);
      }
      return callback && callback(data);
    });
    return id;
  }

  function unregisterCallback(id) {
    mapDelete(callbacks, id);
  }

  function runCallback(id, data) {
    const callback = mapGet(callbacks, id);
    if (callback) {
      callback(data);
    } else {
      reflectApply(consoleWarn, console, [
        `[VELOMARCH] Couldn't find callback id ${id}. This happens when the page was reloaded while a native ` +
        'operation was still running.']);
    }
  }

  // Calls made before the call function exists wait here, and go out in order once it appears.
  const queue = [];
  let waitTimer = null;

  function flushQueue() {
    while (queue.length > 0) {
      internals.ipc(queueShift(queue));
    }
  }

  function send(message) {
    if (internals.ipc) {
      flushQueue();
      internals.ipc(message);
      return;
    }
    queuePush(queue, message);
    if (waitTimer === null) {
      waitTimer = startInterval(() => {
        if (internals.ipc) {
          stopInterval(waitTimer);
          waitTimer = null;
          flushQueue();
        }
      }, 50);
    }
  }

  function invoke(cmd, args = {}, options) {
    return new PromiseConstructor((resolve, reject) => {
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
