// The program's side of the restore keeper: a helper process, started with
// the first change the desktop must get back (a switched video mode, the
// server's key auto-repeat), that holds its own X connection and puts back
// what is still owed once the program's end of their socket closes, however
// the program ended (crash, signal, lost connection). No signal handler is
// needed for it, so a crash or signal ends the process at once.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

#include "core/restore_orders.h"

namespace qw::x11 {

class RestoreKeeper {
public:
    RestoreKeeper() = default;
    RestoreKeeper(const RestoreKeeper&) = delete;
    RestoreKeeper& operator=(const RestoreKeeper&) = delete;
    ~RestoreKeeper() { dismiss(); }

    // What the desktop is owed now (none: the program put it back itself).
    // The keeper starts with the first thing owed and ends when nothing is.
    void owe(const std::optional<DisplaySetup>& setup, const std::string& displayName);
    void owe(std::optional<bool> repeatOn, const std::string& displayName);
    // Ends the keeper with nothing to put back.
    void dismiss();

private:
    void update(const std::string& order, const std::string& displayName);
    void end();  // closes our end and reaps the keeper
    bool start(const std::string& displayName, std::string& why);

    RestoreOrders owed_;
    int socket_ = -1;
    pid_t pid_ = -1;
    bool warned_ = false;
};

}  // namespace qw::x11
