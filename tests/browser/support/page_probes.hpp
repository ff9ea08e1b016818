#pragma once
// Page-side probes shared by the browser tests.

namespace velomarch::browser_test {

// Walks everything reachable from the page's globals (own properties of any kind, function
// sources, map entries) looking for the key's text.
inline constexpr const char* kFindKeyScript = R"JS((key) => {
  const seen = new Set();
  const found = [];
  const queue = [[window, 'window']];
  const look = (value, path) => {
    if (typeof value === 'string') { if (value.includes(key)) found.push(path); return; }
    if (value === null || (typeof value !== 'object' && typeof value !== 'function')) return;
    if (seen.has(value)) return;
    seen.add(value);
    queue.push([value, path]);
  };
  // Walked by index: shifting a queue of many thousand entries costs more than the search.
  for (let next = 0; next < queue.length && seen.size < 200000; next += 1) {
    const [object, path] = queue[next];
    if (typeof object === 'function') {
      try { look(Function.prototype.toString.call(object), path + '#source'); } catch (_) {}
    }
    if (object instanceof Map) {
      for (const [k, v] of object) { look(k, path + '[key]'); look(v, path + '[value]'); }
    }
    let names = [];
    try { names = Reflect.ownKeys(object); } catch (_) {}
    for (const name of names) {
      let descriptor;
      try { descriptor = Object.getOwnPropertyDescriptor(object, name); } catch (_) { continue; }
      if (!descriptor) continue;
      const where = path + '.' + String(name);
      if ('value' in descriptor) look(descriptor.value, where);
      else { look(descriptor.get, where + '#get'); look(descriptor.set, where + '#set'); }
    }
    try { look(Object.getPrototypeOf(object), path + '.__proto__'); } catch (_) {}
  }
  return found;
})JS";

}  // namespace velomarch::browser_test
