// A screenshot taken a set time after the first frame any window shows, for
// scripts that want a program's picture without stopping it first, and the
// choice of what a screenshot covers.
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/poll_sources.h"
#include "core/quote.h"
#include "core/report.h"
#include "headless_backend.h"

namespace qw::headless {

namespace {

constexpr int kMaxShotDelayMs = 600000;  // ten minutes

// A whole number of milliseconds in 0..kMaxShotDelayMs.
bool parseDelay(const char* text, int& ms) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < 0 || v > kMaxShotDelayMs || text[0] == '+' ||
        text[0] == ' ')
        return false;
    ms = int(v);
    return true;
}

}  // namespace

bool HeadlessBackend::readScreenshotOptions(std::string& error) {
    if (const char* crop = std::getenv("QUILLWIN_SCREENSHOT_CROP"); crop && *crop) {
        if (std::strcmp(crop, "windows") == 0) {
            cropToWindows_ = true;
        } else if (std::strcmp(crop, "screen") != 0) {
            error = "QUILLWIN_SCREENSHOT_CROP='" + quoteText(crop) + "' is neither 'screen' nor 'windows'";
            return false;
        }
    }
    if (const char* after = std::getenv("QUILLWIN_SCREENSHOT_AFTER_MS"); after && *after) {
        if (!parseDelay(after, shotAfterMs_)) {
            error = "QUILLWIN_SCREENSHOT_AFTER_MS='" + quoteText(after) + "' is not a number of milliseconds from 0 to " +
                    std::to_string(kMaxShotDelayMs);
            return false;
        }
        if (screenshotPath_.empty()) {
            error = "QUILLWIN_SCREENSHOT_AFTER_MS needs QUILLWIN_SCREENSHOT to name the file";
            return false;
        }
    }
    return true;
}

void HeadlessBackend::frameShown() {
    if (shotAfterMs_ < 0 || shotTimer_ >= 0 || exitShotWritten_) return;
    shotTimer_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (shotTimer_ < 0) {
        warning("cannot time the screenshot (%s): it is written when the program ends", std::strerror(errno));
        shotAfterMs_ = -1;
        return;
    }
    itimerspec when{};
    // A zero it_value would disarm the timer: the shortest wait is 1 ns.
    when.it_value.tv_sec = shotAfterMs_ / 1000;
    when.it_value.tv_nsec = long(shotAfterMs_ % 1000) * 1000000L + (shotAfterMs_ == 0 ? 1 : 0);
    timerfd_settime(shotTimer_, 0, &when, nullptr);
    addPollSource(shotTimer_, [this] { writeTimedScreenshot(); });
}

void HeadlessBackend::writeTimedScreenshot() {
    stopTimedScreenshot();
    if (exitShotWritten_) return;
    // One picture only: the way out leaves this one in place.
    exitShotWritten_ = true;
    std::string error;
    if (!saveScreenshot(screenshotPath_, error)) warning("%s", error.c_str());
}

void HeadlessBackend::stopTimedScreenshot() {
    if (shotTimer_ < 0) return;
    removePollSource(shotTimer_);
    ::close(shotTimer_);
    shotTimer_ = -1;
}

}  // namespace qw::headless
