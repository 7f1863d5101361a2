// What the toolkit tells its restore keeper (a helper process with its own
// X connection that puts the desktop back when the program ends without
// doing so itself): one text line per order over a local socket.
//   mode CRTC MODE X Y ROTATION SCREEN_W SCREEN_H SCREEN_W_MM SCREEN_H_MM N OUTPUT...
//   mode none          the program put the mode back itself
//   repeat on|off      the server's key auto-repeat to put back
//   repeat none
// The keeper reads lines from another process: they are checked in full.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "video_mode.h"

namespace qw {

// Longest order line, line end excluded; the outputs of one CRTC fit.
constexpr size_t kMaxRestoreOrderLength = 1024;
constexpr size_t kMaxRestoreOutputs = 64;

struct RestoreOrders {
    std::optional<DisplaySetup> setup;
    std::optional<bool> repeatOn;
    bool empty() const { return !setup && !repeatOn; }
};

std::string setupOrder(const std::optional<DisplaySetup>& setup);
std::string repeatOrder(std::optional<bool> repeatOn);

// Applies one line (no line end) to `orders`; false, leaving them as they
// were, for a line that is not a well-formed order.
bool applyRestoreOrder(std::string_view line, RestoreOrders& orders);

}  // namespace qw
