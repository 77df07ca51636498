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

// Drops the hooks whose code lies in the shared object loaded at `module` (its ELF header, the
// module's handle). The loader calls it before it unloads a shared object, whose hooks would
// otherwise be left pointing at code that is gone.
void PlvForgetResetHooksOf(const void* module);
