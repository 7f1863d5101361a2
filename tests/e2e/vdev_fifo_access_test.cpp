// A -vdev FIFO the user may read but not write, read by a program run as
// an unprivileged user (root may write any FIFO) while root's writers come
// and go.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "harness.h"

namespace qw::test {
namespace {

class VdevFifoAccess : public DesktopTest {};

TEST_F(VdevFifoAccess, AFifoTheUserMayOnlyReadGetsEveryWritersLines) {
  std::string setpriv = findInPath("setpriv");
  if (geteuid() != 0 || setpriv.empty())
    GTEST_SKIP() << "needs root and setpriv, to run the program as nobody";
  VdevFifo dev;
  std::string dir = dev.path().substr(0, dev.path().rfind('/'));
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  ASSERT_EQ(chmod(dev.path().c_str(), 0444), 0);
  Program& p = run(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", Program::binaryPath("loopprobe"),
                             "-vdev", dev.path()});
  ASSERT_TRUE(x.waitForWindow("loopprobe 1")) << p.stderrText();
  ASSERT_TRUE(p.waitForStdout("display 1 ")) << p.stderrText();
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(dev.send("spaceball motion " + std::to_string(i) + " 0 0\n"));
    EXPECT_TRUE(p.waitForStdout("spaceball motion 1 " + std::to_string(i) + " 0 0 ")) << p.stderrText();
  }
  EXPECT_EQ(p.stderrText(), "");
}

}  // namespace
}  // namespace qw::test
