// Quillwin is its own implementation of the windowing interface: nothing in
// the repository may include another implementation's headers, and nothing
// built may link or load another implementation's library. Such files are
// recognised by a marker in their names, spelled from pieces below so that
// this file does not trip its own check.

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

// Must stay in lower case: hasMarker lowers only the text it searches, so a capital here would
// stop every match.
const std::string kMarker = std::string("gl") + "ut";

// Substring test that ignores case: FreeGLUt.h is lowered to freeglut.h and matches at index 4.
// Empty text gives false.
bool hasMarker(std::string_view text) {
  std::string lower(text);
  // Taking each char as unsigned char matters for bytes above 127: as negative values they would
  // be undefined behaviour in std::tolower.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find(kMarker) != std::string::npos;
}

// Returns the bytes unchanged. A file that cannot be opened gives an empty string, just like an
// empty file, so callers that need the file to exist must check that themselves.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// --- sources --------------------------------------------------------------------

struct Finding {
  // Counted from 1.
  int line;
  // The captured name alone, without its quotes or angle brackets.
  std::string what;
  bool operator==(const Finding&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when it prints a mismatch, so it has to stay
// in the same namespace as Finding.
void PrintTo(const Finding& f, std::ostream* out) { *out << "line " << f.line << ": " << f.what; }

// Headers named in #include / #include_next / #import / __has_include, and
// library names in string literals (what dlopen would be given), that carry
// the marker.
std::vector<Finding> forbiddenReferences(const std::string& text) {
  // Anchored to the start of the line, so a directive behind a // is not taken for an include.
  static const std::regex directive(R"(^\s*#\s*(?:include|include_next|import)\s*[<"]([^>"]+)[>"])");
  static const std::regex hasInclude(R"(__has_include(?:_next)?\s*\(\s*[<"]([^>"]+)[>"])");
  // The suffix must run right up to the closing quote, so libGL.so.1 is captured whole. The rx
  // delimiter is needed because the pattern itself contains a parenthesis followed by a quote,
  // which would end a plain raw string.
  static const std::regex library(R"rx("([^"\n]*\.so(?:\.[0-9]+)*)")rx");
  std::vector<Finding> found;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::smatch m;
    // Only the captured name is tested, so the marker elsewhere on the line, as in a call or a
    // trailing comment, does not count.
    if (std::regex_search(line, m, directive) && hasMarker(m[1].str())) found.push_back({number, m[1].str()});
    // Unlike a directive, this can occur several times on one line, hence the iteration over all
    // matches.
    for (auto it = std::sregex_iterator(line.begin(), line.end(), hasInclude); it != std::sregex_iterator(); ++it)
      if (hasMarker((*it)[1].str())) found.push_back({number, (*it)[1].str()});
    for (auto it = std::sregex_iterator(line.begin(), line.end(), library); it != std::sregex_iterator(); ++it)
      if (hasMarker((*it)[1].str())) found.push_back({number, (*it)[1].str()});
  }
  return found;
}

bool isSourceFile(const fs::path& p) {
  static const std::set<std::string> extensions = {".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".hxx", ".inl"};
  return extensions.count(p.extension().string()) > 0;
}

// Build trees (wherever they are) and version-control data are not sources.
bool isSkippedDirectory(const fs::path& dir) {
  // rfind with position 0 is a prefix test: build-debug is skipped, rebuild is not. The cache file
  // identifies build trees that have other names.
  const std::string name = dir.filename().string();
  return name == ".git" || name.rfind("build", 0) == 0 || fs::exists(dir / "CMakeCache.txt");
}

// The iterator starts with the contents of root, so root itself is never put to isSkippedDirectory
// and a checkout in a directory named build-x is still walked.
std::vector<fs::path> sourceFiles(const fs::path& root) {
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && isSkippedDirectory(it->path())) {
      // Acts on the entry the iterator stands on and must come before the next increment, which
      // would otherwise descend. This is why the loop holds the iterator itself.
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && isSourceFile(it->path())) files.push_back(it->path());
  }
  return files;
}

// --- binaries -------------------------------------------------------------------

struct DynamicInfo {
  std::vector<std::string> needed;    // DT_NEEDED
  // Stored as written in the file: a colon-separated list stays one string.
  std::vector<std::string> searchPaths;  // DT_RPATH, DT_RUNPATH
};

// A file shorter than four bytes fails the read and counts as not ELF. builtElfFiles filters with
// this so that scripts and other plain files never reach dynamicInfo, which throws on them.
bool isElf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  return in && std::equal(magic, magic + 4, ELFMAG);
}

// Finds the dynamic section through the section headers and resolves its entries against the
// string table it links to. Fields are read straight into the structs with no byte swapping, so
// the caller must already have matched the class and byte order. A file with no dynamic section
// gives an empty result.
template <class Ehdr, class Shdr, class Dyn>
DynamicInfo readDynamic(std::ifstream& in, const fs::path& path) {
  // Seeks from the start of the file, so whatever was read before does not matter. A short read
  // throws, so a damaged file cannot pass for one without dependencies.
  auto readAt = [&](uint64_t offset, void* out, size_t size) {
    in.seekg(std::streamoff(offset));
    in.read(static_cast<char*>(out), std::streamsize(size));
    if (!in) throw std::runtime_error("truncated ELF file " + path.string());
  };
  Ehdr eh{};
  readAt(0, &eh, sizeof eh);
  std::vector<Shdr> sections(eh.e_shnum);
  // The step between headers is the size the file states: with e_shoff 1000 and e_shentsize 64,
  // section 2 is read from 1128.
  for (size_t i = 0; i < sections.size(); ++i) readAt(eh.e_shoff + i * eh.e_shentsize, &sections[i], sizeof(Shdr));
  DynamicInfo info;
  for (const Shdr& sh : sections) {
    if (sh.sh_type != SHT_DYNAMIC) continue;
    // sh_link is an index taken from the file, so it is checked before it is used on the vector.
    if (sh.sh_link >= sections.size()) throw std::runtime_error("bad dynamic string table in " + path.string());
    const Shdr& strtab = sections[sh.sh_link];
    // std::string keeps a terminator past its last byte, so a name read from the table ends even
    // if the table lacks its final zero.
    std::string strings(strtab.sh_size, '\0');
    readAt(strtab.sh_offset, strings.data(), strings.size());
    std::vector<Dyn> entries(sh.sh_size / sizeof(Dyn));
    readAt(sh.sh_offset, entries.data(), entries.size() * sizeof(Dyn));
    for (const Dyn& d : entries) {
      // DT_NULL ends the table; entries after it are padding.
      if (d.d_tag == DT_NULL) break;
      if (d.d_tag != DT_NEEDED && d.d_tag != DT_RPATH && d.d_tag != DT_RUNPATH) continue;
      // Has to follow the tag filter: for other tags d_un may hold an address or a size, which is
      // no offset into the strings.
      if (d.d_un.d_val >= strings.size()) throw std::runtime_error("bad string offset in " + path.string());
      std::string value = strings.c_str() + d.d_un.d_val;
      (d.d_tag == DT_NEEDED ? info.needed : info.searchPaths).push_back(value);
    }
  }
  return info;
}

// The identification bytes have the same layout in both classes, so they are read first and decide
// which structs to use. Anything unsupported throws instead of returning an empty list, which
// would look like a binary with no dependencies.
DynamicInfo dynamicInfo(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char ident[EI_NIDENT] = {};
  in.read(reinterpret_cast<char*>(ident), EI_NIDENT);
  if (!in || !std::equal(ident, ident + 4, ELFMAG)) throw std::runtime_error(path.string() + " is not an ELF file");
  if (ident[EI_DATA] != ELFDATA2LSB) throw std::runtime_error(path.string() + ": big-endian ELF not handled");
  if (ident[EI_CLASS] == ELFCLASS64) return readDynamic<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn>(in, path);
  if (ident[EI_CLASS] == ELFCLASS32) return readDynamic<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn>(in, path);
  throw std::runtime_error(path.string() + ": unknown ELF class");
}

// Symbolic links to regular files are followed, so a library and its versioned aliases are listed
// separately.
std::vector<fs::path> builtElfFiles(const fs::path& build) {
  std::vector<fs::path> files;
  for (const char* sub : {"bin", "lib"}) {
    // Iterating over a missing directory would throw; here it just adds nothing, so callers must
    // check that the result holds what they expect.
    if (!fs::is_directory(build / sub)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(build / sub))
      if (entry.is_regular_file() && isElf(entry.path())) files.push_back(entry.path());
  }
  return files;
}

// The command goes through the shell, so the caller must quote paths. A failed start gives an
// empty string and the exit status is dropped, so success has to be judged from the output.
std::string runCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 65536> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  pclose(pipe);
  return out;
}

const fs::path kSourceDir = QW_SOURCE_DIR;
const fs::path kBuildDir = QW_BUILD_DIR;

}  // namespace

TEST(Guard, DetectorFlagsForbiddenHeadersAndLibrariesOnly) {
  const std::string dir = "GL/";
  // Gives FreeGLUt, which matches only because hasMarker lowers its input.
  const std::string mixedCase = "Free" + std::string("GL") + "Ut";
  const std::string a = kMarker + ".h", b = "free" + kMarker + "_std.h", lib = "lib" + kMarker + ".so.3";
  struct Case {
    std::string text;
    std::vector<Finding> expected;
  };
  const std::vector<Case> cases = {
      {"#include <" + dir + a + ">\n", {{1, dir + a}}},
      {"int x;\n  #  include \"" + b + "\"\n", {{2, b}}},
      {"#include_next <" + dir + mixedCase + ".h>\n", {{1, dir + mixedCase + ".h"}}},
      {"#if __has_include(<" + dir + a + ">)\n#endif\n", {{1, dir + a}}},
      {"void* h = dlopen(\"" + lib + "\", RTLD_NOW);\n", {{1, lib}}},
      {"#include <GL/gl.h>\n#include <quillwin/quillwin.h>\n#include \"x11/keys.h\"\n", {}},
      {"glutInit(&argc, argv);\nglutCreateWindow(\"demo\");\n", {}},  // the interface's own names are fine
      {"const char* s = \"libGL.so.1\";\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(forbiddenReferences(c.text), c.expected) << c.text;
}

TEST(Guard, NoSourceFileReferencesAForbiddenHeaderOrLibrary) {
  const auto files = sourceFiles(kSourceDir);
  // The walk must see the real tree, or an empty result proves nothing.
  ASSERT_TRUE(std::any_of(files.begin(), files.end(),
                          [](const fs::path& p) { return p.filename() == "quillwin.h"; }))
      << "the source walk under " << kSourceDir << " did not reach the toolkit header";
  // Shows that the walk also enters the test directory, so this file is held to the same rule.
  ASSERT_TRUE(std::any_of(files.begin(), files.end(), [](const fs::path& p) { return p.filename() == "guard_test.cpp"; }));
  for (const fs::path& file : files)
    for (const Finding& f : forbiddenReferences(readFile(file)))
      ADD_FAILURE() << file.string() << ":" << f.line << ": refers to " << f.what;
}

// Runs the reader on the test's own executable, whose dependencies are known. A reader that found
// nothing would otherwise let the binary check below pass unnoticed.
TEST(Guard, ElfReaderListsNeededLibraries) {
  const DynamicInfo self = dynamicInfo("/proc/self/exe");
  EXPECT_TRUE(std::count(self.needed.begin(), self.needed.end(), "libc.so.6")) << ::testing::PrintToString(self.needed);
  EXPECT_TRUE(std::count(self.needed.begin(), self.needed.end(), "libX11.so.6")) << ::testing::PrintToString(self.needed);
  EXPECT_THROW(dynamicInfo(kSourceDir / "CMakeLists.txt"), std::runtime_error);
}

TEST(Guard, NoBuiltBinaryLinksAForbiddenLibrary) {
  const auto files = builtElfFiles(kBuildDir);
  // A prefix test, so versioned names such as libquillwin.so.1 count too.
  ASSERT_TRUE(std::any_of(files.begin(), files.end(),
                          [](const fs::path& p) { return p.filename().string().rfind("libquillwin.so", 0) == 0; }))
      << "no libquillwin.so under " << (kBuildDir / "lib");
  for (const fs::path& file : files) {
    const DynamicInfo info = dynamicInfo(file);
    for (const std::string& needed : info.needed)
      EXPECT_FALSE(hasMarker(needed)) << file.string() << " needs " << needed;
    for (const std::string& path : info.searchPaths)
      EXPECT_FALSE(hasMarker(path)) << file.string() << " searches " << path;
  }
}

TEST(Guard, BuildLinksNoForbiddenLibraryStatically) {
  // A static archive leaves no trace in the binary's dynamic section, but it
  // does in the build rules and the CMake cache.
  const std::regex libraryPath("(lib[A-Za-z0-9_+.-]*" + kMarker + "[A-Za-z0-9_+.-]*\\.(so|a)\\b|-l[A-Za-z0-9_+.-]*" +
                                   kMarker + ")",
                               std::regex::icase);
  // The cache must stay first, because the assertion below checks files.front(). Ninja keeps its
  // link commands in build.ninja, Makefile generators in link.txt files.
  std::vector<fs::path> files = {kBuildDir / "CMakeCache.txt"};
  if (fs::exists(kBuildDir / "build.ninja")) files.push_back(kBuildDir / "build.ninja");
  for (const auto& entry : fs::recursive_directory_iterator(kBuildDir / "CMakeFiles"))
    if (entry.path().filename() == "link.txt") files.push_back(entry.path());
  // Without this a missing cache would read as empty text and pass.
  ASSERT_TRUE(fs::exists(files.front()));
  for (const fs::path& file : files) {
    // Kept in a named variable because m holds iterators into it, which m.str() reads afterwards.
    const std::string text = readFile(file);
    std::smatch m;
    EXPECT_FALSE(std::regex_search(text, m, libraryPath)) << file.string() << " mentions " << m.str();
  }
}

TEST(Guard, NoCompiledFileDependsOnAForbiddenHeader) {
  // Every header the compiler actually read, transitively, as the build
  // recorded it: catches an include hidden behind a macro or another header.
  std::string deps;
  if (fs::exists(kBuildDir / "build.ninja")) {
    // Ninja stores dependencies in its own binary log, so the tool is asked to print them. The
    // single quotes keep paths with spaces whole.
    deps = runCommand("'" + std::string(QW_MAKE_PROGRAM) + "' -C '" + kBuildDir.string() + "' -t deps 2>/dev/null");
  } else {
    for (const auto& entry : fs::recursive_directory_iterator(kBuildDir / "CMakeFiles"))
      if (entry.path().extension() == ".d" || entry.path().filename() == "compiler_depend.make")
        deps += readFile(entry.path());
  }
  // Also catches a failed command or absent records, since both leave deps without this header.
  ASSERT_NE(deps.find("quillwin/quillwin.h"), std::string::npos)
      << "the build's dependency records do not list the toolkit header; cannot check includes";
  std::istringstream in(deps);
  std::string token;
  while (in >> token) {
    // The records also hold object names, colons and backslashes. Looking for .h anywhere in the
    // token lets .hpp and .hh through, as well as a name with a colon attached.
    if (token.find(".h") == std::string::npos) continue;
    // Only the file name counts: a checkout below a directory whose name has the marker must not
    // fail for each of its headers.
    EXPECT_FALSE(hasMarker(fs::path(token).filename().string())) << "a compiled file depends on " << token;
  }
}
