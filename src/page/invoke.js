// Sends page calls to the native side: over the custom scheme while it works, over the message
// channel once it has failed. The invoke key lives only in this closure; no global leads to it.
(function () {
  const osName = __TEMPLATE_os_name__;
  const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__;
  const invokeKey = __TEMPLATE_invoke_key__;
  const processIpcMessage = __RAW_process_ipc_message_fn__;
  // Taken now, before any page script runs, so a page cannot watch the key go by in a wrapper.
  const fetchRequest = window.fetch.bind(window);
  const bridgeHeaders = ['content-type', 'shell-callback', 'shell-error', 'shell-invoke-key'];

  let customProtocolIpcFailed = false;

  function usesCustomProtocol(cmd) {
    return !customProtocolIpcFailed && (osName !== 'android' || cmd === fetchChannelDataCommand);
  }

  function headerEntries(headers) {
    if (Array.isArray(headers)) {
      return headers;
    }
    if (typeof headers.forEach === 'function') {
      const entries = [];
      headers.forEach((value, name) => entries.push([name, value]));
      return entries;
    }
    return Object.entries(headers);
  }

  // The caller's headers as a plain object; `skip` drops names the bridge sets itself.
  function plainHeaders(headers, skip) {
    const plain = {};
    for (const [name, value] of headerEntries(headers)) {
      if (!skip || !bridgeHeaders.includes(String(name).toLowerCase())) {
        plain[name] = String(value);
      }
    }
    return plain;
  }

  function readResponse(response) {
    const ok = response.headers.get('Shell-Response') === 'ok';
    const contentType = (response.headers.get('content-type') || '').split(',')[0].split(';')[0].trim();
    const body = contentType === 'application/json' ? response.json()
      : contentType === 'text/plain' ? response.text()
      : response.arrayBuffer();
    return body.then((value) => ({ ok, value }));
  }

  function sendOverCustomProtocol(message) {
    const { cmd, callback, error, payload, options } = message;
    const { contentType, data } = processIpcMessage(payload);
    const headers = options && options.headers ? plainHeaders(options.headers, true) : {};
    headers['Content-Type'] = contentType;
    headers['Shell-Callback'] = String(callback);
    headers['Shell-Error'] = String(error);
    headers['Shell-Invoke-Key'] = invokeKey;
    const url = window.__SHELL_INTERNALS__.convertFileSrc(cmd, 'ipc');
    Promise.resolve()
      .then(() => fetchRequest(url, { method: 'POST', body: data, headers }))
      .then(readResponse)
      .then(
        ({ ok, value }) => window.__SHELL_INTERNALS__.runCallback(ok ? callback : error, value),
        (failure) => {
          console.warn(
            'IPC custom protocol failed, the message transport will be used for the rest of this page',
            failure);
          customProtocolIpcFailed = true;
          sendOverMessage(message);
        });
  }

  function sendOverMessage(message) {
    const { cmd, callback, error, payload, options } = message;
    const sentOptions = Object.assign({}, options, { customProtocolIpcBlocked: customProtocolIpcFailed });
    if (options && options.headers) {
      sentOptions.headers = plainHeaders(options.headers, false);
    }
    const { data } = processIpcMessage({
      cmd,
      callback,
      error,
      options: sentOptions,
      payload,
      __SHELL_INVOKE_KEY__: invokeKey,
    });
    window.ipc.postMessage(data);
  }

  Object.defineProperty(window.__SHELL_INTERNALS__, 'postMessage', {
    value: function (message) {
      try {
        if (usesCustomProtocol(message.cmd)) {
          sendOverCustomProtocol(message);
        } else {
          sendOverMessage(message);
        }
      } catch (failure) {
        // A payload that cannot be serialised never leaves the page; the caller hears why.
        window.__SHELL_INTERNALS__.runCallback(message.error, String(failure));
      }
    },
  });
})();
