// Each backend's constructor, kept apart so that no file sees two backends'
// window records.
#pragma once

namespace qw {

class Backend;
Backend* makeX11Backend();
Backend* makeHeadlessBackend();

}  // namespace qw
