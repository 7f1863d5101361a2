// Every program on the desktops it meets: X11 on Xvfb + openbox and on the
// Xwayland of a Wayland desktop (sway), and natively on that Wayland desktop.
// Each starts, draws its first frame, takes a key and a click where it reads
// them, and ends as it should. (Headless runs find windows by place, not
// title; each program's own tests cover it there.)
// What each program reads and prints is tested in depth in its own tests;
// this is the one table of what shows that it works on a server at all.

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "harness.h"

using namespace qw::test;

namespace {

constexpr const char* kBigBox = "/tests/e2e/fixtures/ifs/bigbox.dat";

struct Smoke {
  const char* program;
  std::vector<std::string> args;  // "@" stands for a -vdev stream of its own, "+" for the source tree
  std::string preload;            // lines already on that stream
  std::string stdinText;
  const char* startOutput;        // printed before the window is needed; nullptr: nothing
  std::optional<Rgb> preKeyScreen;  // when given, most of the screen shows it before preKey
  const char* preKey;             // typed once startOutput shows...
  const char* preKeyOutput;       // ...and what it prints
  const char* title;              // nullptr: it makes no window
  bool blankFirstFrame = false;   // its first frame is one colour
  const char* key;                // a key it reads, once the window shows
  const char* keyOutput;          // what it prints for it; nullptr: its picture changes
  int button;                     // a click at the window's centre; 0: none
  const char* clickOutput;        // what it prints for it; nullptr: its picture changes
  const char* endKey;             // nullptr: it ends when its windows are closed
  std::vector<const char*> closeTitles;
  int exitCode;
  const char* stderrText = "";    // its whole standard error; nullptr: see stderrHolds
  const char* stderrHolds = nullptr;
};

const Smoke kSmokes[] = {
    {.program = "ifsrecur", .args = {"+", kBigBox}, .title = "Big Box", .key = "Page_Up", .endKey = "Escape"},
    {.program = "ifsdust", .args = {"+", kBigBox}, .title = "Big Box", .endKey = "Escape"},
    {.program = "butterfly", .title = "Lorenz Attractor", .endKey = "Escape"},
    {.program = "solidshow", .title = "Quillwin Shapes", .key = "i", .keyOutput = "Shape 0 slides", .endKey = "Escape"},
    {.program = "eventtrace", .stdinText = "go\n", .startOutput = "Please enter something to continue: ",
     // The second window stands on top of the first, its subwindows over its centre.
     .title = "Second Window", .key = "a", .keyOutput = "Keyboard Callback:  97", .button = 1,
     .clickOutput = "Window 4 Mouse Click Callback:  0 0", .closeTitles = {"Callback Demo", "Second Window"}},
    {.program = "geomprobe", .title = "test", .key = "c", .keyOutput = "open child window\n", .endKey = "Escape"},
    {.program = "turntable", .title = "Quillwin 3D view demo", .endKey = "Escape"},
    {.program = "coretri", .startOutput = "GLSL: ", .title = "", .endKey = "Escape"},
    {.program = "padgauge", .args = {"@"}, .preload = "joystick 3 4\n", .startOutput = "Joystick buttons: 4\n",
     .title = "Joystick demo", .endKey = "q"},
    // Escape leaves the game mode it starts in, once the game window draws (sky blue).
    {.program = "sampler", .startOutput = "It furthermore has", .preKeyScreen = Rgb{0, 128, 255}, .preKey = "Escape",
     .preKeyOutput = "leaving gamemode...\n", .title = "Hello world!", .key = "a",
     .keyOutput = "SampleKeyboard(): keypress 'a'", .closeTitles = {"Hello world!"},
     .stderrText = nullptr},  // its game-mode requests are answered per server
    {.program = "panestack", .title = "Quillwin Sub Windows", .key = "h", .closeTitles = {"Quillwin Sub Windows"}},
    {.program = "palettelit", .startOutput = "Colormap size: ", .title = "Quillwin indexed color demo",
     .endKey = "Escape"},
    {.program = "fingertrail", .args = {"@"}, .title = "Multi-touch test", .blankFirstFrame = true, .button = 1,
     .clickOutput = "normal click\n", .closeTitles = {"Multi-touch test"}},
    // It shows keys only while they are held: Escape is the key it reads.
    {.program = "typeprobe", .title = "Keyboard demo", .endKey = "Escape"},
    {.program = "failhook", .exitCode = 1, .stderrText = nullptr,
     .stderrHolds = "myError: Entering user defined error handler\n"},
    {.program = "tickmenu", .title = "timer test", .closeTitles = {"timer test"}},
    {.program = "tickmenu_ud", .title = "timer test", .closeTitles = {"timer test"}},
    {.program = "sixdof", .args = {"@"}, .title = "spaceball demo", .endKey = "Escape"},
};

void PrintTo(const Smoke& s, std::ostream* os) { *os << s.program; }

using Param = std::tuple<Backend, Smoke>;

class ProgramSmoke : public BackendTestOf<Param> {
 protected:
  const Smoke& smoke() const { return std::get<Smoke>(GetParam()); }
};

bool drawn(const Image& img) { return !img.empty() && img.count(img.dominant()) < img.width() * img.height(); }

}  // namespace

TEST_P(ProgramSmoke, StartsDrawsTakesInputAndEnds) {
  const Smoke& s = smoke();
  VdevFifo dev;
  std::vector<std::string> args;
  for (size_t i = 0; i < s.args.size(); ++i) {
    if (s.args[i] == "@") {
      args.insert(args.end(), {"-vdev", dev.path()});
    } else if (s.args[i] == "+") {
      args.push_back(sourceDirectory() + s.args[++i]);
    } else {
      args.push_back(s.args[i]);
    }
  }
  if (!s.preload.empty()) {
    ASSERT_TRUE(dev.preload(s.preload));
  }
  Program& p = run(s.program, {.args = args});
  if (!s.stdinText.empty()) p.writeStdin(s.stdinText);
  if (s.startOutput) {
    ASSERT_TRUE(p.waitForStdout(s.startOutput)) << p.stdoutText();
  }
  if (s.preKeyScreen) {
    ASSERT_TRUE(waitUntil([&] {
      Image screen = desk.grabScreen();
      return screen.count(*s.preKeyScreen, 2) > screen.width() * screen.height() / 2;
    })) << "the screen never showed " << *s.preKeyScreen;
  }
  if (s.preKey) {
    desk.typeKey(s.preKey);
    ASSERT_TRUE(p.waitForStdout(s.preKeyOutput));
  }

  if (s.title) {
    const std::string title = *s.title ? s.title : Program::binaryPath(s.program);
    auto w = desk.waitForWindow(title, Rect{});
    ASSERT_TRUE(w.has_value()) << "no window '" << title << "'";
    ASSERT_TRUE(w->activate());
    Image first;
    ASSERT_TRUE(waitUntil([&] { return !(first = w->grab()).empty() && (s.blankFirstFrame || drawn(first)); }))
        << "no first frame";
    const Rect g = w->geometry();
    auto reacts = [&](const char* output, size_t mark, const std::function<void()>& input) {
      const Image before = w->grab();
      input();
      if (output) return p.waitForStdoutAfter(mark, output);
      return waitUntil([&] { return differingPixels(before, w->grab(), 8) > 0; });
    };
    if (s.key) {
      EXPECT_TRUE(reacts(s.keyOutput, p.stdoutSize(), [&] { desk.typeKey(s.key); })) << "key " << s.key;
    }
    if (s.button) {
      EXPECT_TRUE(reacts(s.clickOutput, p.stdoutSize(), [&] { w->click(s.button, g.width / 2, g.height / 2); }))
          << "click";
    }
    if (s.endKey) {
      desk.typeKey(s.endKey);
    } else {
      for (const char* t : s.closeTitles) {
        auto c = desk.waitForWindow(t, Rect{});
        ASSERT_TRUE(c.has_value()) << "no window '" << t << "' to close";
        c->close();
      }
    }
  }
  auto status = p.waitForExit();
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, exitedWith(s.exitCode)) << p.stderrText();
  if (s.stderrText) {
    EXPECT_EQ(p.stderrText(), s.stderrText);
  }
  if (s.stderrHolds) {
    EXPECT_NE(p.stderrText().find(s.stderrHolds), std::string::npos) << p.stderrText();
  }
}

INSTANTIATE_TEST_SUITE_P(, ProgramSmoke, ::testing::Combine(::testing::Values(Backend::X11, Backend::Xwayland, Backend::Wayland), ::testing::ValuesIn(kSmokes)),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           return std::string(std::get<Smoke>(info.param).program) + "_" +
                                  backendName(std::get<Backend>(info.param));
                         });
