// Sanitizer builds only: keeps OpenGL driver modules loaded until the process
// ends. Mesa unloads its driver when the X connection closes; what the driver
// allocated once and keeps in its own globals then looks leaked to
// LeakSanitizer, with no frame left that a suppression could name. Kept
// loaded, those globals are scanned like any other and nothing is reported,
// while leaks of our own code are found as before.
//
// Linked into every executable of the sanitizer build and exported from it
// (tests/CMakeLists.txt), so it takes the place of the C library's dlclose
// for every module, and hands every other module on.

#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" int dlclose(void* handle) {
  using Close = int (*)(void*);
  static Close next = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) {
    const char* base = std::strrchr(map->l_name, '/');
    base = base ? base + 1 : map->l_name;
    if (std::strstr(base, "_dri.so") || std::strncmp(base, "libgallium", 10) == 0) return 0;
  }
  return next(handle);
}
