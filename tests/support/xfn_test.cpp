#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/testutil.h"
#include "support/aloc.h"
#include "support/xfn.h"

namespace torvask {
namespace {

class XfnTest : public test::RunTest {};

std::string full(const xfn* x) {
  char* s;
  xfn_get(x, &s);
  std::string r = s;
  xfmem(s);
  return r;
}

TEST_F(XfnTest, SplitTable) {
  struct Case {
    const char* name;
    const char* drive;
    const char* path;
    const char* base;
    const char* ext;
    int relpath;
  } cases[] = {
      {"a:\\lib\\x.y.qel", "a:", "\\lib\\", "x.y", ".qel", 0},
      {".profile", "", "", "", ".profile", 0},
      {"dir/sub/name", "", "dir/sub/", "name", "", 1},
      {"c:name.qel", "c:", "", "name", ".qel", 0},
      {"a.b/c", "", "a.b/", "c", "", 1},
      {"lib\\top.map", "", "lib\\", "top", ".map", 1},
      {"/abs/x.", "", "/abs/", "x", ".", 0},
      {"", "", "", "", "", 0},
  };
  xfn* x;
  xfn_make(&x);
  for (const auto& c : cases) {
    // One record serves every row, so parts and flags left by the row before have to be replaced.
    // The last dot after the last separator starts the extension: x.y.qel gives x.y and .qel,
    // while the dot in a.b/c stays in the path.
    xfn_set(x, c.name);
    EXPECT_STREQ(x->drive, c.drive) << c.name;
    EXPECT_STREQ(x->path, c.path) << c.name;
    EXPECT_STREQ(x->base, c.base) << c.name;
    EXPECT_STREQ(x->ext, c.ext) << c.name;
    EXPECT_EQ(x->hasdrive, *c.drive != 0) << c.name;
    EXPECT_EQ(x->haspath, *c.path != 0) << c.name;
    EXPECT_EQ(x->hasbase, *c.base != 0) << c.name;
    EXPECT_EQ(x->hasext, *c.ext != 0) << c.name;
    // Set for a path that does not begin with a separator; c:name.qel has no path, so it stays 0.
    EXPECT_EQ(x->relpath, c.relpath) << c.name;
    EXPECT_EQ(full(x), c.name);
  }
  xfn_free(x);
}

TEST_F(XfnTest, SettersCompleteTheirPart) {
  xfn* x;
  xfn_make(&x);
  xfn_set(x, "out.net");
  // A missing dot, closing slash or colon is supplied by the setter. A part that already has it,
  // even a path closed by a backslash, is taken as it stands.
  xfn_sext(x, "qel");
  EXPECT_EQ(full(x), "out.qel");
  xfn_spath(x, "lib");
  EXPECT_STREQ(x->path, "lib/");
  EXPECT_TRUE(x->relpath);
  xfn_spath(x, "/lib/");
  EXPECT_STREQ(x->path, "/lib/");
  EXPECT_FALSE(x->relpath);
  xfn_spath(x, "\\lib\\");
  EXPECT_STREQ(x->path, "\\lib\\");
  EXPECT_FALSE(x->relpath);
  xfn_sdrive(x, "c");
  EXPECT_STREQ(x->drive, "c:");
  xfn_sdrive(x, "d:");
  EXPECT_EQ(full(x), "d:\\lib\\out.qel");
  // Null and the empty string both remove a part, and its flag goes with it.
  xfn_sbase(x, nullptr);
  xfn_sdrive(x, "");
  xfn_spath(x, "");
  EXPECT_FALSE(x->hasbase || x->hasdrive || x->haspath || x->relpath);
  EXPECT_EQ(full(x), ".qel");
  xfn_sext(x, ".mrg");
  EXPECT_STREQ(x->ext, ".mrg");
  // A part set from the record's own text.
  xfn_set(x, "a/b.c");
  // The argument points into the record that is being overwritten, so its text has to be taken
  // before the path changes.
  xfn_set(x, x->path);
  EXPECT_STREQ(x->path, "a/");
  xfn_init(x);
  EXPECT_EQ(full(x), "");
  xfn_free(x);
}

class ChkfnTest : public test::RunTest {
 protected:
  std::string dir;
  void SetUp() override {
    RunTest::SetUp();
    dir = test::scratch_dir();
  }
  int check(const std::string& name, const char* ext, int mode, int strict = 1,
            std::string* shown = nullptr) {
    xfn* x = nullptr;
    // x starts as null, so a check that hands back no record can be told apart and nothing is
    // freed.
    int code = ui_chkfn_ckext(name.c_str(), ext, mode, &x, strict);
    if (shown) *shown = x ? full(x) : "";
    if (x) xfn_free(x);
    return code;
  }
};

TEST_F(ChkfnTest, CodesForEachCase) {
  test::write_file(dir + "/in.qel", "x");
  test::write_file(dir + "/report.MRG", "x");
  mkdir((dir + "/sub.qel").c_str(), 0777);
  std::string shown;
  EXPECT_EQ(check(dir + "/in.qel", ".qel", UI_FORREAD), UI_OK);
  EXPECT_EQ(check(dir + "/in", ".qel", UI_FORREAD, 1, &shown), UI_OK);
  EXPECT_EQ(shown, dir + "/in.qel");  // the extension is completed
  // The extension matches in either letter case, but the file is looked up as spelled, so the
  // answer is not found rather than a bad extension.
  EXPECT_EQ(check(dir + "/IN.QEL", ".qel", UI_FORREAD), UI_NOTFOUND);
  EXPECT_EQ(check(dir + "/none.qel", ".qel", UI_FORREAD), UI_NOTFOUND);
  // in.txt does not exist yet, so the extension error takes precedence over the missing file.
  EXPECT_EQ(check(dir + "/in.txt", ".qel", UI_FORREAD), UI_BADEXT);
  EXPECT_EQ(check(dir + "/report.MRG", ".mrg", UI_FORWRITE), UI_EXISTS);
  EXPECT_EQ(check(dir + "/new.MRG", ".mrg", UI_FORWRITE), UI_OK);
  EXPECT_EQ(check(dir + "/report.txt", ".mrg", UI_FORWRITE), UI_BADEXT);
  EXPECT_EQ(check(dir + "/sub.qel", ".qel", UI_FORREAD), UI_ISDIR);
  // sub is completed to sub.qel first, and a directory there outranks the plain answer that the
  // name exists.
  EXPECT_EQ(check(dir + "/sub", ".qel", UI_FORWRITE), UI_ISDIR);
  // Not strict: another extension is kept and checked as it is.
  test::write_file(dir + "/in.txt", "x");
  EXPECT_EQ(check(dir + "/in.txt", ".qel", UI_FORREAD, 0, &shown), UI_OK);
  EXPECT_EQ(shown, dir + "/in.txt");
  // '\' separates directories when the file is tested; the held name keeps it.
  EXPECT_EQ(check(dir + "\\in.qel", ".qel", UI_FORREAD, 1, &shown), UI_OK);
  EXPECT_EQ(shown, dir + "\\in.qel");
}

TEST_F(ChkfnTest, AccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
  std::string f = dir + "/locked.qel";
  test::write_file(f, "x");
  chmod(f.c_str(), 0);
  // Mode 0 bars opening the file, not finding it: reading reports no access, writing reports that
  // the name is in use.
  EXPECT_EQ(check(f, ".qel", UI_FORREAD), UI_NOACCESS);
  EXPECT_EQ(check(f, ".qel", UI_FORWRITE), UI_EXISTS);
  chmod(f.c_str(), 0644);
}

TEST_F(ChkfnTest, MessagesTable) {
  xfn* x;
  xfn_make(&x);
  xfn_set(x, "lib\\report.txt");
  struct Case {
    int code;
    const char* want;
  } cases[] = {
      {UI_BADEXT,
       "UIERR 1001: lib\\report.txt has an invalid filetype extension.\n"
       "            '.mrg' is the required extension.\n"},
      {UI_NOTFOUND,
       "UIERR 1002: lib\\report.txt cannot be found.\n"
       "            Check the filename specification.\n"},
      {UI_NOACCESS,
       "UIERR 1003: lib\\report.txt exists, but you cannot access it.\n"
       "            Check the file permissions.\n"},
      {UI_EXISTS,
       "UIERR 1004: lib\\report.txt already exists.\n"
       "            Rename this file or specify a new filename.\n"},
      {UI_ISDIR,
       "UIERR 1005: lib\\report.txt is a directory, not a file.\n"
       "            Specify a filename.\n"},
      {UI_NOMEM,
       "UIERR 1006: There is insufficient memory to run TORVASK.\n"
       "            Verify that you have the correct amount of memory.\n"},
  };
  for (const auto& c : cases) {
    char* text = nullptr;
    EXPECT_EQ(ui_emsg(".mrg", x, c.code, &text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.want) << c.code;
    xfmem(text);
  }
  xfn_free(x);

  // The name of the message is the one the check completed.
  std::string shown;
  xfn* y = nullptr;
  int code = ui_chkfn("report.txt", ".mrg", UI_FORWRITE, &y);
  char* text = nullptr;
  ui_emsg(".mrg", y, code, &text);
  EXPECT_STREQ(text,
               "UIERR 1001: report.txt has an invalid filetype extension.\n"
               "            '.mrg' is the required extension.\n");
  xfmem(text);
  xfn_free(y);
}

}  // namespace
}  // namespace torvask
