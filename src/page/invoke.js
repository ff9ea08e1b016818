// Sends page calls to the native side: over the custom scheme while it works, over the message
// channel once it has failed. The invoke key lives only in this closure; no global leads to it.
// Page scripts may replace any built-in or put setters and getters on any prototype, so every
// built-in used here is taken now, before they run, and no object that holds the key has a
// prototype the page can reach.
(function () {
  'use strict';
  const osName = __TEMPLATE_os_name__;
  const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__;
  const invokeKey = __TEMPLATE_invoke_key__;

  const reflectApply = Reflect.apply;
  const uncurry = (fn) => (self, a, b) => reflectApply(fn, self, [a, b]);
  const getter = (proto, name) => uncurry(Object.getOwnPropertyDescriptor(proto, name).get);
  const arrayBufferByteLength = getter(ArrayBuffer.prototype, 'byteLength');
  const typedArrayPrototype = Object.getPrototypeOf(Uint8Array.prototype);
  const builtIns = Object.freeze({
    __proto__: null,
    reflectApply,
    stringify: JSON.stringify,
    objectCreate: Object.create,
    objectPrototype: Object.prototype,
    objectKeys: Object.keys,
    getPrototypeOf: Object.getPrototypeOf,
    getOwnPropertyDescriptor: Object.getOwnPropertyDescriptor,
    hasOwn: Object.hasOwn,
    isArray: Array.isArray,
    arrayFrom: Array.from,
    ArrayConstructor: Array,
    isView: ArrayBuffer.isView,
    mapForEach: uncurry(Map.prototype.forEach),
    mapSize: getter(Map.prototype, 'size'),
    typedArrayTag: getter(typedArrayPrototype, Symbol.toStringTag),
    typedArrayLength: getter(typedArrayPrototype, 'length'),
    isArrayBuffer(value) {
      try {
        arrayBufferByteLength(value);
        return true;
      } catch (notABuffer) {
        return false;
      }
    },
    Uint8Array,
    // A serialiser hook found here belongs to no class of the page's: it is never honoured.
    sharedPrototypes: [
      Object.prototype, Function.prototype, Array.prototype, typedArrayPrototype, ArrayBuffer.prototype,
      Map.prototype, Set.prototype, Date.prototype, RegExp.prototype, Error.prototype, Promise.prototype,
      String.prototype, Number.prototype, Boolean.prototype, Symbol.prototype, BigInt.prototype,
    ],
  });
  const processIpcMessage = __RAW_process_ipc_message_fn__;

  const fetchRequest = window.fetch;
  const promiseThen = uncurry(Promise.prototype.then);
  const responseHeaders = getter(Response.prototype, 'headers');
  const headersGet = uncurry(Headers.prototype.get);
  const readJson = uncurry(Response.prototype.json);
  const readText = uncurry(Response.prototype.text);
  const readBytes = uncurry(Response.prototype.arrayBuffer);
  const toText = String;
  const toLowerCase = uncurry(String.prototype.toLowerCase);
  const indexOf = uncurry(String.prototype.indexOf);
  const slice = uncurry(String.prototype.slice);
  const trim = uncurry(String.prototype.trim);
  const consoleWarn = console.warn;
  // Missing only in a webview without a message channel; calls over it then fail in the page.
  const post = window.ipc ? window.ipc.postMessage : null;
  const internals = window.__SHELL_INTERNALS__;
  const { isArray, objectCreate, objectKeys, stringify } = builtIns;

  let customProtocolIpcFailed = false;

  function usesCustomProtocol(cmd) {
    return !customProtocolIpcFailed && (osName !== 'android' || cmd === fetchChannelDataCommand);
  }

  function isBridgeHeader(name) {
    const lower = toLowerCase(toText(name));
    return lower === 'content-type' || lower === 'shell-callback' || lower === 'shell-error' ||
      lower === 'shell-invoke-key';
  }

  // The caller's headers (an array of pairs, a Headers-like object or a record) as a record with
  // no prototype; `skip` drops the names the bridge sets itself.
  function plainHeaders(headers, skip) {
    const plain = objectCreate(null);
    const add = (name, value) => {
      if (!skip || !isBridgeHeader(name)) {
        plain[toText(name)] = toText(value);
      }
    };
    if (isArray(headers)) {
      for (let i = 0; i < headers.length; i++) {
        add(headers[i][0], headers[i][1]);
      }
    } else if (typeof headers.forEach === 'function') {
      reflectApply(headers.forEach, headers, [(value, name) => add(name, value)]);
    } else {
      const names = objectKeys(headers);
      for (let i = 0; i < names.length; i++) {
        add(names[i], headers[names[i]]);
      }
    }
    return plain;
  }

  function mediaType(header) {
    let text = header === null ? '' : header;
    const comma = indexOf(text, ',');
    text = comma < 0 ? text : slice(text, 0, comma);
    const semicolon = indexOf(text, ';');
    return trim(semicolon < 0 ? text : slice(text, 0, semicolon));
  }

  function warnFallback(failure) {
    reflectApply(consoleWarn, console, [
      'IPC custom protocol failed, the message transport will be used for the rest of this page', failure]);
  }

  function sendOverCustomProtocol(message, cmd, callback, error, payload, options) {
    const fallBack = (failure) => {
      warnFallback(failure);
      customProtocolIpcFailed = true;
      sendOverMessage(message);
    };
    const { contentType, data } = processIpcMessage(payload, builtIns);
    const headers = options && options.headers ? plainHeaders(options.headers, true) : objectCreate(null);
    headers['Content-Type'] = contentType;
    headers['Shell-Callback'] = toText(callback);
    headers['Shell-Error'] = toText(error);
    headers['Shell-Invoke-Key'] = invokeKey;
    const request = { __proto__: null, method: 'POST', body: data, headers };
    const url = internals.convertFileSrc(cmd, 'ipc');
    const settle = (ok) => (value) => {
      internals.runCallback(ok ? callback : error, value);
    };
    const onResponse = (response) => {
      const ok = headersGet(responseHeaders(response), 'Shell-Response') === 'ok';
      const type = mediaType(headersGet(responseHeaders(response), 'content-type'));
      const read = type === 'application/json' ? readJson : type === 'text/plain' ? readText : readBytes;
      promiseThen(read(response), settle(ok), fallBack);
    };
    let sent;
    try {
      sent = reflectApply(fetchRequest, window, [url, request]);
    } catch (failure) {
      fallBack(failure);
      return;
    }
    promiseThen(sent, (response) => {
      try {
        onResponse(response);
      } catch (failure) {
        fallBack(failure);
      }
    }, fallBack);
  }

  // The message is written without the key, by the captured serialiser alone, and the key is then
  // added to the finished text, so no page code ever sees it on its way to the channel.
  function sendOverMessage(message) {
    if (post === null) {
      throw new TypeError('the message channel is missing');
    }
    const { cmd, callback, error, payload, options } = message;
    const sentOptions = objectCreate(null);
    if (options !== null && typeof options === 'object') {
      const names = objectKeys(options);
      for (let i = 0; i < names.length; i++) {
        sentOptions[names[i]] = options[names[i]];
      }
      if (options.headers) {
        sentOptions.headers = plainHeaders(options.headers, false);
      }
    }
    sentOptions.customProtocolIpcBlocked = customProtocolIpcFailed;
    const { data } = processIpcMessage(
      { __proto__: null, cmd, callback, error, options: sentOptions, payload }, builtIns);
    const open = slice(data, 0, data.length - 1);
    const text = open + (open === '{' ? '' : ',') + '"__SHELL_INVOKE_KEY__":"' + invokeKey + '"}';
    post(text);
  }

  Object.defineProperty(internals, 'postMessage', {
    value: function (message) {
      const { cmd, callback, error, payload, options } = message;
      try {
        if (usesCustomProtocol(cmd)) {
          sendOverCustomProtocol(message, cmd, callback, error, payload, options);
        } else {
          sendOverMessage(message);
        }
      } catch (failure) {
        // A payload that cannot be serialised never leaves the page; the caller hears why.
        internals.runCallback(error, toText(failure));
      }
    },
  });
})();
