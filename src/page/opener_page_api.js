// The opener's page API attaches to window.__SHELL__ when it exists; filled in with the opener.
