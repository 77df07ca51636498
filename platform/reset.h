#pragma once
// Process-wide state of the platform layer that tests must be able to start afresh: cached
// database connections, setting overrides, caches filled on first use.
//
// A component with such state registers a hook once (typically from a static initialiser);
// PlvResetProcessState() runs every hook in registration order. The test support calls it
// before and after each test, after pointing PLV_ROOT at a fresh folder. Never called by the
// production code paths.

void PlvAddResetHook(void (*hook)());
void PlvResetProcessState();
