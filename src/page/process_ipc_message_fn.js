function (message, builtIns) {
  // Binary payloads travel as the request body itself; everything else as JSON. A plain array
  // counts as bytes, so it is turned into them here: handed to fetch as it is, it would go out as
  // its comma-separated text. `builtIns` holds the built-ins as they were before any page script
  // ran, so a page that replaces them changes nothing here.
  const b = builtIns;
  const numbers = (length, at) =>
    b.reflectApply(b.arrayFrom, b.ArrayConstructor, [{ __proto__: null, length }, (unused, i) => at(i)]);
  const hookOf = (value) => {
    // Honoured only where the value's own class put it: not on a prototype every object shares.
    // The depth limit stops a proxy that makes up an endless chain.
    let holder = value;
    for (let depth = 0; holder !== null && depth < 64; depth++, holder = b.getPrototypeOf(holder)) {
      for (let i = 0; i < b.sharedPrototypes.length; i++) {
        if (holder === b.sharedPrototypes[i]) {
          return undefined;
        }
      }
      const found = b.getOwnPropertyDescriptor(holder, '__SHELL_TO_IPC_KEY__');
      if (found !== undefined) {
        return b.hasOwn(found, 'value') && typeof found.value === 'function' ? found.value : undefined;
      }
    }
    return undefined;
  };
  const isMap = (value) => {
    try {
      b.mapSize(value);
      return true;
    } catch (notAMap) {
      return false;
    }
  };
  // Only an object of some class can be a Map or an ArrayBuffer, as `instanceof` sees it: arrays,
  // object literals and prototype-less records skip those two checks, which throw (slowly) for
  // everything that is neither.
  const ofSomeClass = (value) => {
    if (value === null || typeof value !== 'object' || b.isArray(value)) {
      return false;
    }
    const prototype = b.getPrototypeOf(value);
    return prototype !== null && prototype !== b.objectPrototype;
  };

  if ((ofSomeClass(message) && b.isArrayBuffer(message)) || b.isView(message)) {
    return { contentType: 'application/octet-stream', data: message };
  }
  if (b.isArray(message)) {
    const length = message.length;
    const bytes = new b.Uint8Array(length);
    for (let i = 0; i < length; i++) {
      bytes[i] = message[i];
    }
    return { contentType: 'application/octet-stream', data: bytes };
  }
  const data = b.stringify(message, function (key, value) {
    if (value === null || typeof value !== 'object') {
      return value;
    }
    const classed = ofSomeClass(value);
    if (classed && isMap(value)) {
      const entries = b.objectCreate(null);
      b.mapForEach(value, (entry, name) => {
        entries[name] = entry;
      });
      return entries;
    }
    if (b.typedArrayTag(value) === 'Uint8Array') {
      return numbers(b.typedArrayLength(value), (i) => value[i]);
    }
    if (classed && b.isArrayBuffer(value)) {
      const view = new b.Uint8Array(value);
      return numbers(b.typedArrayLength(view), (i) => view[i]);
    }
    const hook = hookOf(value);
    return hook === undefined ? value : b.reflectApply(hook, value, []);
  });
  return { contentType: 'application/json', data };
}
