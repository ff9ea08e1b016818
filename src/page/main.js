// The bridge's core, in a fixed order: each piece relies on the ones before it. The semicolons keep
// a piece that ends without one (or an empty piece) from running into the next.
(function () {
  __RAW_freeze_prototype__;
  __RAW_pattern_script__;
  __RAW_ipc_script__;
  __RAW_core_script__;
  __RAW_event_initialization_script__;
})();
