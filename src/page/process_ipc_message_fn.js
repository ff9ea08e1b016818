function (message) {
  // Binary payloads travel as the request body itself; everything else as JSON. A plain array
  // counts as bytes, so it is turned into them here: handed to fetch as it is, it would go out as
  // its comma-separated text.
  if (message instanceof ArrayBuffer || ArrayBuffer.isView(message)) {
    return { contentType: 'application/octet-stream', data: message };
  }
  if (Array.isArray(message)) {
    return { contentType: 'application/octet-stream', data: Uint8Array.from(message) };
  }
  const data = JSON.stringify(message, function (key, value) {
    if (value instanceof Map) {
      return Object.fromEntries(value.entries());
    }
    if (value instanceof Uint8Array) {
      return Array.from(value);
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value));
    }
    if (value !== null && typeof value === 'object' && '__SHELL_TO_IPC_KEY__' in value) {
      return value['__SHELL_TO_IPC_KEY__']();
    }
    return value;
  });
  return { contentType: 'application/json', data: data };
}
