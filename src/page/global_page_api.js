// The full page API (window.__SHELL__) is assembled here by the page-side work; until then the
// slot exists so the context and the injected-script order are in place.
