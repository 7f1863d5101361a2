// The restore keeper's orders: any line is taken or refused whole, and what
// is taken reads back the same once written out again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/restore_orders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    qw::RestoreOrders orders;
    if (!qw::applyRestoreOrder(line, orders))
        return orders.empty() ? 0 : (std::abort(), 0);
    std::string again = qw::setupOrder(orders.setup) + qw::repeatOrder(orders.repeatOn);
    qw::RestoreOrders back;
    size_t cut = again.find('\n');
    if (!qw::applyRestoreOrder(again.substr(0, cut), back) ||
        !qw::applyRestoreOrder(again.substr(cut + 1, again.size() - cut - 2), back))
        std::abort();
    if (qw::setupOrder(back.setup) + qw::repeatOrder(back.repeatOn) != again)
        std::abort();
    if (orders.setup && orders.setup->outputs.size() > qw::kMaxRestoreOutputs)
        std::abort();
    return 0;
}
