#pragma once
// X protocol errors on the harness connection. Windows of the program under
// test come and go behind the harness's back, so a BadWindow is an expected
// answer, not a reason for Xlib's default handler to end the test binary.

typedef struct _XDisplay Display;

namespace qw::test {

// Replaces Xlib's exiting error handler with one that counts errors. Idempotent.
void installLenientErrorHandler();

// Counts the errors caused by requests made during its lifetime.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  bool caught() const;  // syncs first, so every request made so far is counted

 private:
  Display* dpy_;
  unsigned long start_;
};

}  // namespace qw::test
