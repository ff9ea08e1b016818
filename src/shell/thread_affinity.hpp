#pragma once
// Which thread may call what. The event-loop thread owns windows, webviews and the extension list;
// everything else reaches them by posting to the loop. The markers below sit on declarations so a
// reader sees the rule where the call is made, and GCC/Clang ignore them when compiling.
//
//   VELOMARCH_ANY_THREAD   safe to call from any thread, concurrently
//   VELOMARCH_LOOP_THREAD  event-loop thread only; other threads post_to_loop() first

#define VELOMARCH_ANY_THREAD
#define VELOMARCH_LOOP_THREAD
