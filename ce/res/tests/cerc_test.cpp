// The resource compiler's errors: each names the file and line, exits 1 and
// writes no image.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Each test gets a fresh temporary directory from mkdtemp, and TearDown removes it with rm -rf.
class CeResCompiler : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the X's in place, so the pattern must be a writable array; dir_ then copies
    // the name it made.
    char pattern[] = "/tmp/cerc_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  void write(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name) << text; }

  // Runs cerc on the script; its exit status, standard error in *err.
  int compile(const std::string& script, std::string* err) {
    // The 2>&1 sends the compiler's standard error into the pipe, so err holds its messages. The
    // outputs go to fixed names, so a test can check that they were not written.
    const std::string command = std::string(VS_PYTHON) + " " + VS_CERC + " '" + dir_ + "/" + script +
                                "' -o '" + dir_ + "/out.bin' --asm '" + dir_ + "/out.S' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char chunk[256];
    size_t n;
    err->clear();
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) err->append(chunk, n);
    // pclose gives a wait status. A run that did not exit normally yields -1 instead of an exit
    // code.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Checks only that the path exists, so even an empty output file counts as written.
  bool exists(const std::string& name) {
    struct stat st;
    return stat((dir_ + "/" + name).c_str(), &st) == 0;
  }

  std::string dir_;
};

TEST_F(CeResCompiler, ErrorsNameFileAndLineAndWriteNothing) {
  // ids.h uses an undefined IDS_C on its fourth line, so the error must point into the header, not
  // at t.rc. ok.h defines IDS_A alone, and stray.h holds a statement that a header may not.
  write("ids.h", "#pragma once\n#define IDS_A 1\n\n#define IDS_B IDS_A + 2 | IDS_C\n");
  write("ok.h", "#pragma once\n#define IDS_A 1\n");
  write("stray.h", "#define IDS_A 1\nSTRINGTABLE\n");
  struct Case {
    const char* what;
    const char* script;
    const char* file;  // where the error is
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"undefined name", "STRINGTABLE\nBEGIN\n  IDS_NONE \"x\"\nEND\n", "t.rc", 3, "undefined name IDS_NONE"},
      {"undefined name in a header", "#include \"ids.h\"\n", "ids.h", 4, "undefined name IDS_C"},
      {"id 0", "#include \"ok.h\"\nSTRINGTABLE BEGIN\n 0 \"x\"\nEND\n", "t.rc", 3, "id 0 outside 1-65535"},
      {"id 65536", "STRINGTABLE BEGIN 1 \"a\"\n65535+1, \"x\"\nEND\n", "t.rc", 2, "id 65536 outside 1-65535"},
      {"RCDATA id 0", "\n0 RCDATA { 1 }\n", "t.rc", 2, "id 0 outside 1-65535"},
      {"unterminated string", "STRINGTABLE BEGIN\n 1 \"abc\n\"\nEND\n", "t.rc", 2, "unterminated string"},
      {"duplicate string id", "#include \"ok.h\"\nSTRINGTABLE BEGIN\n IDS_A \"a\"\n 1 \"b\"\nEND\n", "t.rc",
       4, "duplicate string id 1"},
      {"duplicate string id across tables", "STRINGTABLE { 7 \"a\" }\nSTRINGTABLE { 7 \"b\" }\n", "t.rc", 2,
       "duplicate string id 7"},
      {"duplicate RCDATA id", "5 RCDATA { 1 }\n/* a\n comment */\n5 RCDATA { 2 }\n", "t.rc", 4,
       "duplicate RCDATA id 5"},
      {"unknown statement", "// menus are not compiled\n1 MENU BEGIN END\n", "t.rc", 2,
       "unknown statement at '1'"},
      {"unknown word", "STRINGTABLE { 1 \"a\" }\nVERSIONINFO\n", "t.rc", 2,
       "unknown statement at 'VERSIONINFO'"},
      {"unknown directive", "#ifdef X\n", "t.rc", 1, "unknown directive #ifdef"},
      {"statement in a header", "#include \"stray.h\"\n", "stray.h", 2,
       "a header holds only directives, not 'STRINGTABLE'"},
      {"missing include", "\n#include \"none.h\"\n", "t.rc", 2, "cannot find include file none.h"},
      {"value over 16 bits", "1 RCDATA { 65536 }\n", "t.rc", 1, "value 65536 does not fit 16 bits"},
      {"bad number", "1 RCDATA { 12L }\n", "t.rc", 1, "bad number 12L"},
      {"redefinition", "#define A 1\n#define A 2\n", "t.rc", 2, "A redefined"},
      {"unterminated comment", "1 RCDATA { 1 }\n/* open\n", "t.rc", 2, "unterminated comment"},
      {"STRINGTABLE without END", "STRINGTABLE BEGIN\n 1 \"a\"\n", "t.rc", 3, "STRINGTABLE without END"},
      {"not UTF-8", "STRINGTABLE BEGIN\n 1 \"\xff\"\nEND\n", "t.rc", 2, "not UTF-8"},
  };
  // Every case rewrites t.rc and deletes both outputs first, so the exists checks reflect this run
  // alone.
  for (const Case& c : cases) {
    write("t.rc", c.script);
    std::remove((dir_ + "/out.bin").c_str());
    std::remove((dir_ + "/out.S").c_str());
    std::string err;
    EXPECT_EQ(compile("t.rc", &err), 1) << c.what << ": " << err;
    // The whole standard error must be exactly one line of the form "path:line: message", with the
    // path under dir_.
    EXPECT_EQ(err, dir_ + "/" + c.file + ":" + std::to_string(c.line) + ": " + c.message + "\n") << c.what;
    EXPECT_FALSE(exists("out.bin")) << c.what;
    EXPECT_FALSE(exists("out.S")) << c.what;
  }
}

TEST_F(CeResCompiler, AcceptsTheScriptsForms) {
  write("ids.h", "#pragma once\n// ids\n#define IDS_A 1 /* one */\n#define BOTH (IDS_A | 0x10) + 1\n");
  write("t.rc",
        "#include \"ids.h\"\n#include \"ids.h\"\nSTRINGTABLE\n{\n  IDS_A, L\"a\"\n  BOTH \"b\"\n}\n"
        "2 RCDATA\nBEGIN\n  -2,\n  BOTH\nEND\n");
  std::string err;
  // On failure, the compiler's messages are printed with the assertion.
  EXPECT_EQ(compile("t.rc", &err), 0) << err;
  EXPECT_TRUE(exists("out.bin"));
  EXPECT_TRUE(exists("out.S"));
}

}  // namespace
