#pragma once
// A pointer device of the harness's own on a Wayland compositor
// (zwlr_virtual_pointer_manager_v1): with no input devices, sway's seat has
// a pointer only while some client has plugged one in. Every call returns
// once the compositor has taken the event in.

#include <string>

struct wl_display;
struct wl_registry;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

namespace qw::test {

class VirtualPointer {
 public:
  // Connects to the compositor at `socketPath`, whose output layout is
  // width x height; throws std::runtime_error when it offers no virtual pointers.
  VirtualPointer(const std::string& socketPath, int width, int height);
  ~VirtualPointer();
  VirtualPointer(const VirtualPointer&) = delete;
  VirtualPointer& operator=(const VirtualPointer&) = delete;

  void moveTo(int x, int y);  // layout coordinates
  // X button numbers: 1-3 and 8-9 are buttons, 4/5 one wheel step up/down
  // and 6/7 one step left/right on press (nothing on release).
  void button(int number, bool pressed);

 private:
  void flush();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  zwlr_virtual_pointer_manager_v1* manager_ = nullptr;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
  int width_, height_;
};

}  // namespace qw::test
