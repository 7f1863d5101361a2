/*
 * Drives a virtual pointer through wlroots' protocol. The constructor connects, binds the manager
 * during a first round trip and creates the device, which lasts until the destructor. Moves and
 * button changes each queue their requests and end in flush, which closes the group with a frame
 * and waits for the compositor.
 */
#include "virtual_pointer.h"

#include <linux/input-event-codes.h>
#include <time.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace qw::test {

namespace {

uint32_t nowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// The data pointer is the address of the object's manager_, filled by the first matching global.
// The version bound is at most 1, whatever the compositor offers.
void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto** manager = static_cast<zwlr_virtual_pointer_manager_v1**>(data);
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0 && !*manager)
    *manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, std::min(version, 1u)));
}

void removed(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {announced, removed};

}  // namespace

VirtualPointer::VirtualPointer(const std::string& socketPath, int width, int height) : width_(width), height_(height) {
  display_ = wl_display_connect(socketPath.c_str());
  if (!display_) throw std::runtime_error("cannot connect to the compositor at " + socketPath);
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, &manager_);
  wl_display_roundtrip(display_);
  // The destructor does not run when the constructor throws, so what exists so far is freed here.
  if (!manager_) {
    wl_registry_destroy(registry_);
    wl_display_disconnect(display_);
    throw std::runtime_error("the compositor at " + socketPath + " offers no zwlr_virtual_pointer_manager_v1");
  }
  // The null seat leaves the choice of seat to the compositor.
  pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager_, nullptr);
  wl_display_roundtrip(display_);
}

VirtualPointer::~VirtualPointer() {
  zwlr_virtual_pointer_v1_destroy(pointer_);
  zwlr_virtual_pointer_manager_v1_destroy(manager_);
  wl_registry_destroy(registry_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void VirtualPointer::flush() {
  zwlr_virtual_pointer_v1_frame(pointer_);
  // A round trip: the compositor has handled everything sent before it.
  wl_display_roundtrip(display_);
}

void VirtualPointer::moveTo(int x, int y) {
  // Keeps the point on the layout: with a width of 1280, x = 1280 becomes 1279 and x = -5 becomes
  // 0, which also makes the unsigned conversion below sound.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // The position goes out as a fraction of the given extent, so width and height must match the
  // compositor's layout.
  zwlr_virtual_pointer_v1_motion_absolute(pointer_, nowMs(), uint32_t(x), uint32_t(y), uint32_t(width_),
                                          uint32_t(height_));
  flush();
}

void VirtualPointer::button(int number, bool pressed) {
  // A wheel step has no held state, so the press does it all. Button 4 gives the vertical axis
  // with step -1 and value -15; button 7 gives the horizontal axis with step 1 and value 15.
  if (number >= 4 && number <= 7) {
    if (!pressed) return;
    const uint32_t axis = number <= 5 ? WL_POINTER_AXIS_VERTICAL_SCROLL : WL_POINTER_AXIS_HORIZONTAL_SCROLL;
    const int step = (number == 4 || number == 6) ? -1 : 1;
    zwlr_virtual_pointer_v1_axis_source(pointer_, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(pointer_, nowMs(), axis, wl_fixed_from_int(15 * step), step);
    flush();
    return;
  }
  uint32_t code = 0;
  switch (number) {
    case 1: code = BTN_LEFT; break;
    case 2: code = BTN_MIDDLE; break;
    case 3: code = BTN_RIGHT; break;
    case 8: code = BTN_SIDE; break;
    case 9: code = BTN_EXTRA; break;
    // Thrown before any request is queued, so a bad number leaves the device as it was.
    default: throw std::invalid_argument("no pointer button " + std::to_string(number));
  }
  zwlr_virtual_pointer_v1_button(pointer_, nowMs(), code,
                                 pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  flush();
}

}  // namespace qw::test
